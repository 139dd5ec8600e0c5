// CD3duAlloc, DuplicateString and the allocation-fault helper the tests of
// every out-of-memory path rely on.
#include "base/d3du_alloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/testing/fault_allocator.h"

namespace {

using d3du_testing::FaultMode;
using d3du_testing::ScopedAllocationFault;

// Counts constructor and destructor runs in statics, so a test can tell a block that never arrived
// from an object that was built. The statics outlive each test, which is why SetUp zeroes them.
struct Probe : public CD3duAlloc {
  Probe() { ++constructed; }
  ~Probe() { ++destroyed; }
  int payload[4] = {};

  static int constructed;
  static int destroyed;
};
int Probe::constructed = 0;
int Probe::destroyed = 0;

// Allocates four Probes under `fault` and reports which of them arrived.
std::vector<bool> AllocateFour() {
  std::vector<bool> arrived;
  for (int i = 0; i < 4; ++i) {
    Probe* probe = new Probe;
    arrived.push_back(probe != nullptr);
    // Freed before the next request, so at most one Probe is alive and a fault depends on how many
    // requests were made, not on blocks held.
    delete probe;
  }
  return arrived;
}

class D3duAllocTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::constructed = Probe::destroyed = 0; }
};

TEST_F(D3duAllocTest, FailedOperatorNewYieldsNullAndRunsNoConstructor) {
  // Ordinals start at 1, so this fails the very next allocation; 0, used in the table below, fails
  // none.
  ScopedAllocationFault fault(1);
  Probe* probe = new Probe;
  EXPECT_EQ(probe, nullptr);
  EXPECT_EQ(Probe::constructed, 0);
  delete probe;  // deleting null runs no destructor
  EXPECT_EQ(Probe::destroyed, 0);
}

TEST_F(D3duAllocTest, FaultHitsTheNthAllocationOnceOrForGood) {
  struct Case {
    uint64_t failAt;
    FaultMode mode;
    std::vector<bool> arrived;
  };
  // With failAt 2, kOnce loses only the second Probe and counts one failure, while kPersistent
  // loses the second to fourth and counts three.
  const Case cases[] = {
      {0, FaultMode::kOnce, {true, true, true, true}},
      {2, FaultMode::kOnce, {true, false, true, true}},
      {2, FaultMode::kPersistent, {true, false, false, false}},
      {4, FaultMode::kPersistent, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fail at " << c.failAt << " persistent "
                                      << (c.mode == FaultMode::kPersistent));
    ScopedAllocationFault fault(c.failAt, c.mode);
    EXPECT_EQ(AllocateFour(), c.arrived);
    // Exactly four: neither the growth of the result vector nor the frees may count as
    // allocations.
    EXPECT_EQ(fault.allocations(), 4u);
    uint64_t failed = 0;
    for (bool ok : c.arrived) failed += ok ? 0 : 1;
    EXPECT_EQ(fault.failures(), failed);
  }
  // Leaving the scope restores the ordinary allocator.
  EXPECT_EQ(AllocateFour(), std::vector<bool>(4, true));
}

TEST_F(D3duAllocTest, ZeroByteRequestStillYieldsADistinctBlock) {
  void* first = D3duMalloc(0);
  void* second = D3duMalloc(0);
  ASSERT_NE(first, nullptr);
  // Both blocks are still held here, so equal addresses could not be put down to reuse of a freed
  // block.
  EXPECT_NE(first, second);
  D3duFree(first);
  D3duFree(second);
  D3duFree(nullptr);
}

TEST_F(D3duAllocTest, DuplicateStringMakesTheCallersOwnCopy) {
  char text[] = "Example Display Adapter";
  char* copy = DuplicateString(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  // Changing the source after the copy would show through if the two shared storage.
  text[0] = 'X';
  EXPECT_STREQ(copy, "Example Display Adapter");
  D3duFree(copy);

  // An empty string is still an allocated block holding its terminator, which the caller must
  // free; only a null source gives null.
  char* empty = DuplicateString("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  D3duFree(empty);

  EXPECT_EQ(DuplicateString(nullptr), nullptr);
}

TEST_F(D3duAllocTest, DuplicateStringGoesThroughTheLayersAllocator) {
  ScopedAllocationFault fault(1);
  EXPECT_EQ(DuplicateString("display"), nullptr);
  // One counted request shows that the null came from the injected fault and that no second
  // attempt followed.
  EXPECT_EQ(fault.allocations(), 1u);
}

}  // namespace
