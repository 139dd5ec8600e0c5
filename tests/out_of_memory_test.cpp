// Memory shortage at every allocation of a build: for n = 1 up to the number
// of allocations one build makes, the n-th fails. The query must report the
// failure of the step that allocation belongs to, and the next query must
// build the machine exactly as a build without shortage does. The sanitizer
// build checks that nothing leaks; the fixture that every platform object
// is released.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "enum/d3du_device_list.h"
#include "enum/d3du_globals.h"
#include "base/testing/fault_allocator.h"
#include "hel/hel_info.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

using d3du_testing::ScopedAllocationFault;

// What a query shows of a built layer: every description and both mode
// lists of every device.
std::string Snapshot() {
  std::string text;
  for (const DeviceDescription& device : AllDescriptions()) {
    text += std::to_string(device.handle) + " " + std::to_string(device.hardwareLevel) + " " +
            device.name + " " + GuidText(device.driverGuid) + " " + GuidText(device.deviceTypeGuid) +
            " " + GuidText(device.deviceIdentifier) + " " + std::to_string(device.isPrimaryDisplay) +
            " " + std::to_string(reinterpret_cast<uintptr_t>(device.monitor)) + ":";
    for (DWORD flags : {0u, 1u}) {
      const DWORD count = D3DXQueryVideoModeCount(device.handle, flags);
      for (DWORD index = 0; index < count; ++index) {
        VideoMode mode = {};
        EXPECT_EQ(D3DXGetVideoMode(device.handle, flags, index, &mode), RESULT_OK);
        text += " " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.refreshRate);
      }
    }
    text += "\n";
  }
  return text;
}

// The result a build gives when each of its allocations fails, in the order
// a build allocates, read off the state a complete build made.
std::vector<HRESULT> ExpectedFailures(const CD3duGlobals& globals) {
  std::vector<HRESULT> expected = {RESULT_OUT_OF_MEMORY,   // cache object
                                   RESULT_OUT_OF_MEMORY,   // software rasterizer information
                                   RESULT_OUT_OF_MEMORY};  // DirectDraw device list
  // Inside the DirectDraw enumeration every shortage fails the report, and
  // with it the list: a node, its modes and rates, its two hardware device
  // descriptions, its driver description; for a node that took a later
  // report, that report's description and GUID.
  for (const CDDrawDeviceNode* node = globals.ddrawDevices->head; node != nullptr;
       node = node->next) {
    const size_t allocations = 1 + node->videoModes.count + node->videoModes.pairCount +
                               node->hasHal + node->hasTnlHal + 1 +
                               (node->driverGuid != nullptr ? 2 : 0);
    expected.insert(expected.end(), allocations, RESULT_DEVICE_LIST_FAILED);
  }
  // Measuring: each record, then its formats, which report a shortage as a
  // failed format enumeration; then the records' names.
  const CHelInfo& hel = *globals.helInfo;
  const CSwDeviceInfo* records[] = {hel.rgbInfo, hel.refInfo, hel.nullInfo};
  for (const CSwDeviceInfo* record : records) {
    if (record == nullptr) continue;
    expected.push_back(RESULT_OUT_OF_MEMORY);
    expected.insert(expected.end(), record->formats.count, RESULT_NO_DEPTH_FORMAT);
  }
  for (const CSwDeviceInfo* record : records) {
    if (record != nullptr) expected.push_back(RESULT_OUT_OF_MEMORY);
  }
  // The device list object and its nodes, then the context list.
  expected.insert(expected.end(), 1 + globals.d3duDevices->count, RESULT_OUT_OF_MEMORY);
  expected.push_back(RESULT_OUT_OF_MEMORY);
  return expected;
}

class OutOfMemoryTest : public LayerFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void UseParamMachine() {
    if (std::string(GetParam()) != "default") UseMachine(GetParam());
  }
};

TEST_P(OutOfMemoryTest, EveryAllocationOfABuildCanFail) {
  UseParamMachine();
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  uint64_t allocations = 0;
  {
    ScopedAllocationFault counting;
    ASSERT_NE(D3DXQueryDeviceCount(), 0u);
    allocations = counting.allocations();
  }
  const std::string complete = Snapshot();
  const std::vector<HRESULT> expected = ExpectedFailures(*g_pD3duGlobals);
  ASSERT_EQ(allocations, expected.size()) << "the build allocates other than expected";
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
  std::cout << "[ info ] one build of the " << GetParam() << " machine makes " << allocations
            << " allocations\n";
  RecordProperty("allocations", static_cast<int>(allocations));

  for (uint64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    {
      ScopedAllocationFault fault(n);
      DeviceDescription device;
      EXPECT_EQ(D3DXGetDeviceDescription(D3DX_DEFAULT, &device), expected[n - 1]);
      EXPECT_EQ(fault.failures(), 1u);
      EXPECT_EQ(g_pD3duGlobals->built, 0u);
    }
    EXPECT_EQ(Snapshot(), complete);
    ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
    ASSERT_EQ(sim::LiveObjects(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, OutOfMemoryTest, ::testing::Values("default", "two_adapters"));

using StartupTest = LayerFixture;

TEST_F(StartupTest, InitializeWithoutMemoryReportsAFailedStart) {
  {
    ScopedAllocationFault fault(1);
    EXPECT_EQ(D3DXInitialize(), RESULT_STARTUP_FAILED);
  }
  EXPECT_EQ(g_pD3duGlobals, nullptr);
  EXPECT_EQ(D3DXQueryDeviceCount(), 0u);
  EXPECT_EQ(D3DXInitialize(), RESULT_OK);
}

}  // namespace
