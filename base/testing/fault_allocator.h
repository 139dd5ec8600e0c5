// Test support: makes the n-th allocation of the layer fail, once or for
// good, and counts allocations, so that every out-of-memory path can be
// walked in turn.
#ifndef BASE_TESTING_FAULT_ALLOCATOR_H_
#define BASE_TESTING_FAULT_ALLOCATOR_H_

#include <cstdint>

namespace d3du_testing {

enum class FaultMode { kOnce, kPersistent };

// While alive, the layer's allocations are counted; when `failAt` is not 0,
// allocation number `failAt` (1-based, counted from construction) fails, and
// with kPersistent every one after it as well. Only one may be alive at once.
class ScopedAllocationFault {
 public:
  explicit ScopedAllocationFault(uint64_t failAt = 0, FaultMode mode = FaultMode::kOnce);
  ~ScopedAllocationFault();
  ScopedAllocationFault(const ScopedAllocationFault&) = delete;
  ScopedAllocationFault& operator=(const ScopedAllocationFault&) = delete;

  // Allocation requests seen, failed ones included.
  uint64_t allocations() const;
  // Requests that were made to fail.
  uint64_t failures() const;
  // Blocks handed out in this scope and not given back yet (a block from
  // before the scope given back inside it counts against them).
  int64_t outstanding() const;
};

}  // namespace d3du_testing

#endif  // BASE_TESTING_FAULT_ALLOCATOR_H_
