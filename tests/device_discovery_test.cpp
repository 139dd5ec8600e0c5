// The DirectDraw device list on simulated machines: one node per adapter,
// the merge of later reports of an adapter, drivers left out, failures that
// fail the whole list, and callbacks that keep their failures to themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "enum/d3du_globals.h"
#include "enum/ddraw_device_list.h"
#include "base/testing/fault_allocator.h"
#include "hel/hel_info.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

const char kAdapterA[] = "{11111111-2222-3333-4444-555555555555}";
const char kAdapterB[] = "{22222222-3333-4444-5555-666666666666}";
const char kAdapterC[] = "{33333333-4444-5555-6666-777777777777}";

class DeviceDiscoveryTest : public LayerFixture {
 protected:
  // Builds the layer on `machine` and returns its DirectDraw devices from
  // the head of their list.
  std::vector<const CDDrawDeviceNode*> Discover(const std::string& machine) {
    UseMachine(machine);
    EXPECT_EQ(D3DXInitialize(), RESULT_OK);
    D3DXQueryDeviceCount();
    std::vector<const CDDrawDeviceNode*> nodes;
    if (g_pD3duGlobals == nullptr || g_pD3duGlobals->built == 0) {
      ADD_FAILURE() << "the layer did not build";
      return nodes;
    }
    for (const CDDrawDeviceNode* node = g_pD3duGlobals->ddrawDevices->head; node != nullptr;
         node = node->next) {
      nodes.push_back(node);
    }
    EXPECT_EQ(nodes.size(), g_pD3duGlobals->ddrawDevices->count);
    return nodes;
  }
};

std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }
std::string GuidOrNone(const GUID* guid) { return guid != nullptr ? GuidText(*guid) : "(none)"; }

TEST_F(DeviceDiscoveryTest, OneAdapterIsOnePrimaryNode) {
  const auto nodes = Discover("one_adapter");
  ASSERT_EQ(nodes.size(), 1u);
  const CDDrawDeviceNode& node = *nodes[0];
  EXPECT_EQ(node.isPrimaryDisplay, 1u);
  EXPECT_EQ(node.driverGuid, nullptr);
  EXPECT_EQ(node.monitor, nullptr);
  EXPECT_EQ(GuidText(node.deviceIdentifier), kAdapterA);
  EXPECT_EQ(Text(node.driverDescription), "Example Display Adapter");
  EXPECT_EQ(node.hasHal, 1u);
  EXPECT_EQ(Text(node.halDescription), "Example HAL");
  EXPECT_EQ(node.hasTnlHal, 0u);
  EXPECT_EQ(node.tnlHalDescription, nullptr);
  EXPECT_NE(node.directDraw, nullptr);
  EXPECT_NE(node.direct3D, nullptr);
  EXPECT_EQ(node.videoModes.count, 2u);
  EXPECT_EQ(node.videoModes.pairCount, 3u);
  // The display offers no software rasterizer.
  EXPECT_EQ(g_pD3duGlobals->helInfo->rgbAvailable + g_pD3duGlobals->helInfo->refAvailable +
                g_pD3duGlobals->helInfo->nullAvailable,
            0u);
}

TEST_F(DeviceDiscoveryTest, LaterReportOfTheSameAdapterIsMergedIntoThePrimaryNode) {
  const auto nodes = Discover("two_adapters");
  ASSERT_EQ(nodes.size(), 2u);

  const CDDrawDeviceNode& second = *nodes[0];
  EXPECT_EQ(Text(second.driverDescription), "Second Adapter");
  EXPECT_EQ(second.isPrimaryDisplay, 0u);
  EXPECT_EQ(second.driverGuid, nullptr) << "the creating report's GUID is not kept";
  EXPECT_EQ(second.monitor, Monitor(2));
  EXPECT_EQ(GuidText(second.deviceIdentifier), kAdapterB);

  const CDDrawDeviceNode& primary = *nodes[1];
  EXPECT_EQ(Text(primary.driverDescription), "First Adapter On Monitor 1");
  EXPECT_EQ(primary.isPrimaryDisplay, 1u);
  EXPECT_EQ(GuidOrNone(primary.driverGuid), "{AAAAAAAA-0000-0000-0000-000000000001}");
  EXPECT_EQ(primary.monitor, Monitor(1));
  // What the merged report's own Direct3D and modes would say is not asked.
  EXPECT_EQ(Text(primary.halDescription), "First HAL");
  EXPECT_EQ(primary.hasTnlHal, 1u);
  EXPECT_EQ(primary.videoModes.count, 1u);
  EXPECT_EQ(primary.videoModes.head->width, 640u);
  EXPECT_EQ(sim::CallCount("EnumDisplayModes"), 2u);
  EXPECT_EQ(g_pD3duGlobals->helInfo->rgbAvailable, 1u);
}

TEST_F(DeviceDiscoveryTest, NonDisplayAdapterTakesTheDescriptionAndGuidOfItsLaterReport) {
  const auto nodes = Discover("non_display_adapter");
  ASSERT_EQ(nodes.size(), 2u);
  const CDDrawDeviceNode& accelerator = *nodes[0];
  EXPECT_EQ(GuidText(accelerator.deviceIdentifier), kAdapterC);
  EXPECT_EQ(accelerator.isPrimaryDisplay, 0u);
  EXPECT_EQ(accelerator.monitor, nullptr);
  EXPECT_EQ(Text(accelerator.driverDescription), "3D Accelerator, Second Report");
  EXPECT_EQ(GuidOrNone(accelerator.driverGuid), "{AAAAAAAA-0000-0000-0000-000000000004}");
  EXPECT_EQ(accelerator.hasHal, 1u);
  EXPECT_EQ(accelerator.hasTnlHal, 0u);
  EXPECT_EQ(nodes[1]->isPrimaryDisplay, 1u);
  EXPECT_EQ(nodes[1]->driverGuid, nullptr);
}

// A report without a GUID is the primary display's wherever it lands, also
// merged into a node of its adapter; the flag is exactly 1 there and in
// every description, since a game may compare it with 1.
TEST_F(DeviceDiscoveryTest, ThePrimaryDisplaysFlagIsExactlyOneOnEveryPath) {
  const auto nodes = Discover("primary_reported_twice");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->isPrimaryDisplay, 1u);
  EXPECT_EQ(nodes[0]->driverGuid, nullptr);
  EXPECT_EQ(Text(nodes[0]->driverDescription), "Primary Display Driver, Again");
  for (const DeviceDescription& device : AllDescriptions()) {
    EXPECT_EQ(device.isPrimaryDisplay, 1u) << device.name;
  }
}

// A node that already adopted a GUID takes the DirectDraw object of a third
// report of its adapter and counts as the primary display's; nothing of the
// replaced object may stay behind (the fixture checks every object is gone).
TEST_F(DeviceDiscoveryTest, ThirdReportOfAnAdapterReplacesItsDirectDrawObject) {
  const auto nodes = Discover("repeated_adapter");
  ASSERT_EQ(nodes.size(), 2u);
  const CDDrawDeviceNode& accelerator = *nodes[0];
  EXPECT_EQ(GuidOrNone(accelerator.driverGuid), "{AAAAAAAA-0000-0000-0000-000000000004}");
  EXPECT_EQ(Text(accelerator.driverDescription), "3D Accelerator, Second Report");
  EXPECT_EQ(accelerator.isPrimaryDisplay, 1u);
  EXPECT_NE(accelerator.directDraw, nullptr);
  EXPECT_NE(accelerator.direct3D, nullptr);
}

TEST_F(DeviceDiscoveryTest, DriversThatCannotBeOpenedOrIdentifiedAreLeftOut) {
  const auto nodes = Discover("skipped_drivers");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(Text(nodes[0]->driverDescription), "Primary Display Driver");
  EXPECT_EQ(D3DXQueryDeviceCount(), 1u);
}

TEST_F(DeviceDiscoveryTest, MachineWhoseEveryDriverIsLeftOutBuildsWithoutDevices) {
  const auto nodes = Discover("every_driver_skipped");
  EXPECT_TRUE(nodes.empty());
  EXPECT_EQ(g_pD3duGlobals->built, 1u);
  DeviceDescription description;
  EXPECT_EQ(D3DXGetDeviceDescription(D3DX_DEFAULT, &description), RESULT_BAD_HANDLE);
}

TEST_F(DeviceDiscoveryTest, FailuresOfTheEnumerationFailTheWholeList) {
  struct Case {
    const char* what;
    const char* machine;
    const char* operation;  // null: the machine alone fails
    uint64_t nth;
  };
  const Case cases[] = {
      {"no report at all", "no_drivers", nullptr, 0},
      {"the enumeration itself", "one_adapter", "DirectDrawEnumerateExA", 1},
      {"first cooperative level", "one_adapter", "SetCooperativeLevel", 1},
      {"display modes", "one_adapter", "EnumDisplayModes", 1},
      {"second cooperative level", "one_adapter", "SetCooperativeLevel", 2},
      {"Direct3D interface", "one_adapter", "QueryInterface", 1},
      {"Direct3D devices", "one_adapter", "EnumDevices", 1},
      {"a later adapter's devices, after a node was linked", "two_adapters", "EnumDevices", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseMachine(c.machine);
    if (c.operation != nullptr) {
      // Persistent, so the retried build of the second query fails as well.
      ASSERT_TRUE(sim::FailCall(c.operation, c.nth, D3DU_HRESULT(0x88760123u), true));
    }
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    EXPECT_EQ(D3DXQueryDeviceCount(), 0u);
    DeviceDescription description;
    EXPECT_EQ(D3DXGetDeviceDescription(0, &description), RESULT_DEVICE_LIST_FAILED);
    EXPECT_EQ(g_pD3duGlobals->built, 0u);
    EXPECT_EQ(g_pD3duGlobals->ddrawDevices, nullptr);
    EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
    EXPECT_EQ(sim::LiveObjects(), 0u);
  }
}

// The callbacks run inside the platform's enumerations: a shortage inside
// one must come back as a flag and a stop, never as an exception.
TEST_F(DeviceDiscoveryTest, CallbacksTurnAShortageIntoTheirFlagAndStop) {
  CDDrawDeviceNode node;
  DDSURFACEDESC2 mode;
  std::memset(&mode, 0, sizeof(mode));
  mode.dwSize = sizeof(mode);
  mode.dwWidth = 640;
  mode.dwHeight = 480;
  mode.ddpfPixelFormat.dwRGBBitCount = 16;
  mode.dwRefreshRate = 60;
  D3DDEVICEDESC7 hal;
  std::memset(&hal, 0, sizeof(hal));
  hal.deviceGUID = IID_IDirect3DHALDevice;
  char description[] = "Some HAL";
  char name[] = "hal";
  Direct3DDeviceReport report = {&node, nullptr};
  {
    d3du_testing::ScopedAllocationFault fault(1, d3du_testing::FaultMode::kPersistent);
    EXPECT_EQ(DisplayModeCallback(&mode, &node), DDENUMRET_CANCEL);
    EXPECT_EQ(node.enumOk, 0u);
    node.enumOk = 1;
    EXPECT_EQ(Direct3DDeviceCallback(description, name, &hal, &report), DDENUMRET_CANCEL);
    EXPECT_EQ(node.enumOk, 0u);
    EXPECT_EQ(node.hasHal, 0u);
  }
  EXPECT_EQ(DisplayModeCallback(&mode, &node), DDENUMRET_OK);
  EXPECT_EQ(Direct3DDeviceCallback(description, name, &hal, &report), DDENUMRET_OK);
  EXPECT_EQ(node.enumOk, 1u);
  EXPECT_EQ(node.hasHal, 1u);
  EXPECT_EQ(node.videoModes.pairCount, 1u);
}

}  // namespace
