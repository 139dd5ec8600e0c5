// CVideoModeList and CRefreshRateList: ordering, duplicates, pair counting,
// the predicates' tie-breaks and the out-of-memory paths.
#include "enum/video_mode_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/d3dx_exception.h"
#include "base/testing/fault_allocator.h"

namespace {

using d3du_testing::ScopedAllocationFault;

// "WxHxD@r1,r2 ..." from head, after checking that count, pairCount and the
// rate lists agree.
std::string Describe(const CVideoModeList& list) {
  // Built by walking the nodes rather than trusting the counters, so a counter that drifts from
  // the links shows up in whichever test calls this.
  std::string text;
  uint32_t modes = 0;
  uint32_t pairs = 0;
  for (const CVideoModeNode* mode = list.head; mode != nullptr; mode = mode->next) {
    if (!text.empty()) text += ' ';
    text += std::to_string(mode->width) + "x" + std::to_string(mode->height) + "x" +
            std::to_string(mode->bitsPerPixel) + "@";
    uint32_t rates = 0;
    for (const CRefreshRateNode* rate = mode->refreshRates.head; rate != nullptr; rate = rate->next) {
      // `rates` still holds the number of rates already written, so only the first goes without a
      // comma.
      text += (rates == 0 ? "" : ",") + std::to_string(rate->refreshRate);
      ++rates;
    }
    // The checks here are EXPECT, not ASSERT: a fatal assertion returns without a value, which a
    // function returning a string cannot do.
    EXPECT_EQ(rates, mode->refreshRates.count);
    pairs += rates;
    ++modes;
  }
  EXPECT_EQ(modes, list.count);
  EXPECT_EQ(pairs, list.pairCount);
  return text;
}

// `reported` is fed to AddVideoMode in the order given, and `expected` is the text Describe makes
// of the result.
struct ModeCase {
  const char* what;
  std::vector<VideoMode> reported;
  const char* expected;
};

TEST(VideoModeListTest, KeepsModesSortedDistinctAndRatesAscending) {
  const ModeCase cases[] = {
      {"no modes", {}, ""},
      {"one mode at three rates", {{640, 480, 16, 60}, {640, 480, 16, 75}, {640, 480, 16, 85}},
       "640x480x16@60,75,85"},
      {"a repeated mode and rate changes nothing", {{640, 480, 16, 60}, {640, 480, 16, 60}},
       "640x480x16@60"},
      {"rates reported 85, 60, 0 stand 0, 60, 85",
       {{640, 480, 16, 85}, {640, 480, 16, 60}, {640, 480, 16, 0}}, "640x480x16@0,60,85"},
      {"width, then height, then depth",
       {{800, 600, 16, 60}, {640, 480, 32, 60}, {640, 480, 16, 60}, {640, 400, 8, 60}},
       "640x400x8@60 640x480x16@60 640x480x32@60 800x600x16@60"},
      {"height decides before depth", {{640, 480, 8, 0}, {640, 400, 16, 0}},
       "640x400x16@0 640x480x8@0"},
      {"palettised and odd depths are kept", {{320, 200, 8, 70}, {320, 200, 4, 70}},
       "320x200x4@70 320x200x8@70"},
      {"sizes compare unsigned", {{0xFFFFFFFFu, 1, 16, 60}, {1, 1, 16, 60}},
       "1x1x16@60 4294967295x1x16@60"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh list for each case, so no modes carry over.
    CVideoModeList list;
    for (const VideoMode& mode : c.reported) list.AddVideoMode(mode);
    EXPECT_EQ(Describe(list), c.expected);
  }
}

TEST(VideoModeListTest, PairCountFollowsTheRatesOfEveryMode) {
  CVideoModeList list;
  list.AddVideoMode({640, 480, 16, 60});
  list.AddVideoMode({800, 600, 16, 60});
  list.AddVideoMode({640, 480, 16, 75});
  // This pair is already held, so AddVideoMode returns before raising pairCount: four reports
  // leave two modes and three pairs.
  list.AddVideoMode({640, 480, 16, 75});
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(list.pairCount, 3u);
  EXPECT_EQ(Describe(list), "640x480x16@60,75 800x600x16@60");
}

// Calls the predicates directly, because AddVideoMode looks for duplicates first and so never
// inserts an equal mode or rate. The nodes live on the stack and must not be inserted, since the
// lists own their nodes.
TEST(VideoModeListTest, CompareAcceptsEqualModesButRatesOnlyWhenStrictlyLower) {
  CVideoModeList modes;
  CVideoModeNode a;
  CVideoModeNode b;
  a.width = b.width = 640;
  a.height = b.height = 480;
  a.bitsPerPixel = b.bitsPerPixel = 16;
  EXPECT_NE(modes.Compare(&a, &b), 0) << "an equal mode stands before the first equal one";
  a.bitsPerPixel = 32;
  EXPECT_EQ(modes.Compare(&a, &b), 0);
  // 400 against 480 settles the order before the depths, 32 against 16, are looked at.
  a.height = 400;
  EXPECT_NE(modes.Compare(&a, &b), 0) << "a lower height wins over a higher depth";
  a.width = 800;
  EXPECT_EQ(modes.Compare(&a, &b), 0) << "width decides first";

  CRefreshRateList rates;
  CRefreshRateNode low;
  CRefreshRateNode high;
  low.refreshRate = 60;
  high.refreshRate = 60;
  EXPECT_EQ(rates.Compare(&low, &high), 0);
  high.refreshRate = 75;
  EXPECT_NE(rates.Compare(&low, &high), 0);
  EXPECT_EQ(rates.Compare(&high, &low), 0);
}

TEST(VideoModeListTest, FindVideoModeIgnoresTheRateAndLeavesTheOutputOnAMiss) {
  CVideoModeList list;
  list.AddVideoMode({640, 480, 16, 60});
  list.AddVideoMode({800, 600, 16, 60});

  CVideoModeNode* found = nullptr;
  // The mode is held at 60 only; asking with 85 still finds it.
  EXPECT_EQ(list.FindVideoMode(&found, {800, 600, 16, 85}), 1u);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->width, 800u);
  EXPECT_EQ(list.FindVideoMode(nullptr, {640, 480, 16, 0}), 1u);

  // Starts from a real node rather than null, so that a miss which cleared the output would be
  // noticed too.
  CVideoModeNode* untouched = found;
  EXPECT_EQ(list.FindVideoMode(&untouched, {640, 480, 32, 60}), 0u);
  EXPECT_EQ(untouched, found);
}

// The observers below are lambdas without captures, so the counters they raise have to live
// outside the test body.
uint64_t g_modeSteps = 0;
uint64_t g_rateSteps = 0;

// The build benchmark counts the insertion walks through this seam: one
// step per node passed, none for a mode or rate already held.
TEST(VideoModeListTest, CompareCountersCountEveryStepOfTheInsertionWalk) {
  d3du_list_testing::InsertWalk<CVideoModeNode>::observer = [] { ++g_modeSteps; };
  d3du_list_testing::InsertWalk<CRefreshRateNode>::observer = [] { ++g_rateSteps; };
  CVideoModeList list;
  const uint64_t modesBefore = g_modeSteps;
  const uint64_t ratesBefore = g_rateSteps;
  // Ascending modes each walk the whole list: 0 + 1 + 2 steps.
  list.AddVideoMode({640, 480, 16, 60});
  list.AddVideoMode({800, 600, 16, 60});
  list.AddVideoMode({1024, 768, 16, 60});
  EXPECT_EQ(g_modeSteps - modesBefore, 3u);
  // A smaller mode stops at the head; a repeated one is found, not inserted.
  list.AddVideoMode({320, 200, 8, 70});
  list.AddVideoMode({800, 600, 16, 60});
  // The comparison that ends a walk counts as a step as well: 320 is compared once, with 640 at
  // the head, which makes 3 + 1. The repeated mode adds none.
  EXPECT_EQ(g_modeSteps - modesBefore, 4u);
  // Rates of 800x600x16 (60 held): 75 passes 60; 72 stops at 75.
  EXPECT_EQ(g_rateSteps - ratesBefore, 0u);
  // Until here each rate was the first of its mode and went into an empty list, hence no rate
  // steps.
  list.AddVideoMode({800, 600, 16, 75});
  list.AddVideoMode({800, 600, 16, 72});
  // 75 is compared with 60, one step; 72 with 60 and then 75, two more.
  EXPECT_EQ(g_rateSteps - ratesBefore, 3u);
  EXPECT_EQ(g_modeSteps - modesBefore, 4u);
  // The observers outlive this test, so they are cleared lest insertions in later tests go on
  // counting.
  d3du_list_testing::InsertWalk<CVideoModeNode>::observer = nullptr;
  d3du_list_testing::InsertWalk<CRefreshRateNode>::observer = nullptr;
}

TEST(VideoModeListTest, RefreshRateListAddsUniqueAndContains) {
  CRefreshRateList rates;
  EXPECT_EQ(rates.Contains(0), 0u);
  EXPECT_EQ(rates.AddUnique(0), 1u);
  // A rate already held still returns 1, because the result tells whether the rate is held
  // afterwards, not whether a node was added.
  EXPECT_EQ(rates.AddUnique(0), 1u);
  EXPECT_EQ(rates.Contains(0), 1u);
  EXPECT_EQ(rates.count, 1u);
  EXPECT_EQ(rates.valid, 1u);
}

// A failed addition raises the layer's shortage and leaves the list as it
// was, so pairCount never disagrees with the rates held.
TEST(VideoModeListTest, ShortageOfAModeOrARateRaisesAndChangesNothing) {
  // `failingAllocation` counts from 1 within the faulted call. A new mode allocates its own node
  // first and its rate node second; a known mode allocates just the rate node.
  struct Shortage {
    const char* what;
    VideoMode added;
    uint64_t failingAllocation;
  };
  const Shortage cases[] = {
      {"mode node of a new mode", {1024, 768, 16, 60}, 1},
      {"rate node of a new mode", {1024, 768, 16, 60}, 2},
      {"rate node of a known mode", {640, 480, 16, 85}, 1},
  };
  for (const Shortage& c : cases) {
    SCOPED_TRACE(c.what);
    CVideoModeList list;
    // Added before the fault is armed, so its two allocations are not counted; it is also the
    // known mode of the last case.
    list.AddVideoMode({640, 480, 16, 60});
    const std::string before = Describe(list);
    {
      // The inner block ends the fault before the list is described and the report repeated.
      ScopedAllocationFault fault(c.failingAllocation);
      try {
        list.AddVideoMode(c.added);
        ADD_FAILURE() << "no exception";
      } catch (const CD3DXException& e) {
        EXPECT_EQ(e.result, RESULT_OUT_OF_MEMORY);
        EXPECT_STREQ(e.message, "CVideoModeList::AddVideoMode - No memory");
      }
      EXPECT_EQ(fault.failures(), 1u);
    }
    // In the second case the mode node did get memory, but AddVideoMode deletes it before linking
    // it, so no mode without rates appears.
    EXPECT_EQ(Describe(list), before);
    list.AddVideoMode(c.added);  // memory is back: the same report now works
    EXPECT_EQ(list.FindVideoMode(nullptr, c.added), 1u);
  }
}

TEST(VideoModeListTest, AddUniqueReportsAShortageThroughValid) {
  CRefreshRateList rates;
  ASSERT_EQ(rates.AddUnique(60), 1u);
  // Armed after 60 is stored, so the node for 75 is the first allocation to be hit.
  ScopedAllocationFault fault(1);
  EXPECT_EQ(rates.AddUnique(75), 0u);
  EXPECT_EQ(rates.valid, 0u);
  EXPECT_EQ(rates.count, 1u);
  EXPECT_EQ(rates.AddUnique(60), 1u) << "a rate already held needs no memory";
  // `valid` describes the latest call and is not sticky: the successful one sets it back to 1
  // after the failure.
  EXPECT_EQ(rates.valid, 1u);
}

}  // namespace
