// Memory over many starts: a game or the set-up program that starts and
// ends the layer again and again (D3DXInitialize, the first query,
// D3DXUninitialize) must find all of the layer's memory given back after
// every cycle, and every cycle after the first few must take exactly as
// much as the one before: what a cycle keeps would add up over a long
// session. bench/memory_cycles.cpp measures the same over 1000 cycles, on
// the real platform too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/testing/fault_allocator.h"
#include "enum/d3du_globals.h"
#include "tests/layer_fixture.h"

namespace {

using d3du_testing::ScopedAllocationFault;
using MemoryCyclesTest = LayerFixture;

TEST_F(MemoryCyclesTest, EveryCycleGivesBackAllTheLayerTook) {
  const DWORD devices = [] {
    D3DXInitialize();
    const DWORD count = D3DXQueryDeviceCount();
    D3DXUninitialize();
    return count;
  }();
  ASSERT_GT(devices, 0u);
  const struct {
    const char* name;
    std::function<void()> cycle;
  } kinds[] = {
      {"initialize, first query, uninitialize",
       [&] {
         EXPECT_EQ(D3DXInitialize(), RESULT_OK);
         EXPECT_EQ(D3DXQueryDeviceCount(), devices);
         EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
       }},
      {"every description and mode list read",
       [&] {
         D3DXInitialize();
         for (const DeviceDescription& device : AllDescriptions()) {
           VideoMode mode;
           for (DWORD index = 0; index < D3DXQueryVideoModeCount(device.handle, 0); ++index) {
             EXPECT_EQ(D3DXGetVideoMode(device.handle, 0, index, &mode), RESULT_OK);
           }
         }
         D3DXUninitialize();
       }},
      {"no query", [] { D3DXInitialize(); D3DXUninitialize(); }},
      {"initialized twice", [&] {
         D3DXInitialize();
         D3DXInitialize();
         EXPECT_EQ(D3DXQueryDeviceCount(), devices);
         D3DXUninitialize();
       }},
  };
  constexpr int kCycles = 1000;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    ScopedAllocationFault counting;
    uint64_t previous = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
      const uint64_t before = counting.allocations();
      kind.cycle();
      ASSERT_EQ(g_pD3duGlobals, nullptr);
      ASSERT_EQ(counting.outstanding(), 0) << "blocks kept after cycle " << cycle;
      const uint64_t taken = counting.allocations() - before;
      // The first cycle may differ (this kind's first start after another).
      if (cycle > 2) {
        ASSERT_EQ(taken, previous) << "cycle " << cycle << " took other than the last";
      }
      previous = taken;
    }
  }
}

}  // namespace
