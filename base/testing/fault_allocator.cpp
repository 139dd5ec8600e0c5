#include "fault_allocator.h"

#include <cstdlib>

#include "base/d3du_alloc.h"

namespace d3du_testing {
namespace {

uint64_t g_requests = 0;
uint64_t g_failures = 0;
uint64_t g_failAt = 0;
int64_t g_outstanding = 0;
FaultMode g_mode = FaultMode::kOnce;

void* CountingAllocate(size_t size) {
  ++g_requests;
  if (g_failAt != 0 &&
      (g_requests == g_failAt || (g_mode == FaultMode::kPersistent && g_requests > g_failAt))) {
    ++g_failures;
    return nullptr;
  }
  void* block = std::malloc(size);
  if (block != nullptr) ++g_outstanding;
  return block;
}

void CountingRelease(void* block) {
  --g_outstanding;
  std::free(block);
}

}  // namespace

ScopedAllocationFault::ScopedAllocationFault(uint64_t failAt, FaultMode mode) {
  g_requests = 0;
  g_failures = 0;
  g_outstanding = 0;
  g_failAt = failAt;
  g_mode = mode;
  // Both sides are plain malloc and free, so memory handed out before this
  // scope may be given back inside it and the other way round.
  const D3duMemoryMethods methods = {CountingAllocate, CountingRelease};
  D3duSetMemoryMethods(&methods);
}

ScopedAllocationFault::~ScopedAllocationFault() {
  D3duSetMemoryMethods(nullptr);
  g_failAt = 0;
}

uint64_t ScopedAllocationFault::allocations() const { return g_requests; }

uint64_t ScopedAllocationFault::failures() const { return g_failures; }

int64_t ScopedAllocationFault::outstanding() const { return g_outstanding; }

}  // namespace d3du_testing
