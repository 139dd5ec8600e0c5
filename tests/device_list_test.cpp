// The device list on simulated machines: handles, hardware levels, names and
// the other fields of every description, and which device each request
// (D3DX_DEFAULT and the five hardware levels) resolves to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "enum/d3du_device_list.h"
#include "enum/d3du_globals.h"
#include "base/d3dx_exception.h"
#include "tests/layer_fixture.h"

namespace {

const char kZeroGuid[] = "{00000000-0000-0000-0000-000000000000}";

// The device type GUID a description must carry for its level. Whatever is not one of the four
// named levels gets the null device's GUID, so a wrong level in a table shows up as a GUID
// mismatch and not as a crash.
const GUID& TypeOf(DWORD level) {
  switch (level) {
    case LEVEL_HW_TRANSFORM_LIGHTING:
      return IID_IDirect3DTnLHalDevice;
    case LEVEL_HW_RASTER:
      return IID_IDirect3DHALDevice;
    case LEVEL_SW_RGB:
      return IID_IDirect3DRGBDevice;
    case LEVEL_SW_REFERENCE:
      return IID_IDirect3DRefDevice;
    default:
      return IID_IDirect3DNullDevice;
  }
}

using DeviceListTest = LayerFixture;

// Rows are indexed by handle: five devices per adapter, from the null rasterizer up to T&L, so
// handles 0 to 4 are the second adapter's and 5 to 9 the primary display's.
TEST_F(DeviceListTest, HandlesLevelsAndNamesFollowTheDirectDrawListAndTheTypeOrder) {
  UseMachine("handles");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  struct Expected {
    DWORD level;
    const char* name;
    bool primary;
  };
  // The second adapter's DirectDraw device was created last and so heads
  // its list: its devices get the lower handles.
  const Expected expected[] = {
      {LEVEL_NULL_DEVICE, "Second Adapter \\ Microsoft Direct3D Null Rasterizer", false},
      {LEVEL_SW_REFERENCE, "Second Adapter \\ Microsoft Direct3D Reference Rasterizer", false},
      {LEVEL_SW_RGB, "Second Adapter \\ Microsoft Direct3D RGB Software Emulation", false},
      {LEVEL_HW_RASTER, "Second Adapter \\ Second HAL", false},
      {LEVEL_HW_TRANSFORM_LIGHTING, "Second Adapter \\ Second T&L HAL", false},
      {LEVEL_NULL_DEVICE, "Primary Display Driver \\ Microsoft Direct3D Null Rasterizer", true},
      {LEVEL_SW_REFERENCE, "Primary Display Driver \\ Microsoft Direct3D Reference Rasterizer", true},
      {LEVEL_SW_RGB, "Primary Display Driver \\ Microsoft Direct3D RGB Software Emulation", true},
      {LEVEL_HW_RASTER, "Primary Display Driver \\ Primary HAL", true},
      {LEVEL_HW_TRANSFORM_LIGHTING, "Primary Display Driver \\ Primary T&L HAL", true},
  };
  const std::vector<DeviceDescription> devices = AllDescriptions();
  // Has to end the test on a mismatch, because the loop uses the handle as an index into expected
  // and an eleventh device would read past its ten rows.
  ASSERT_EQ(devices.size(), sizeof(expected) / sizeof(expected[0]));
  for (DWORD handle = 0; handle < devices.size(); ++handle) {
    SCOPED_TRACE(handle);
    const DeviceDescription& device = devices[handle];
    EXPECT_EQ(device.handle, handle);
    EXPECT_STREQ(LevelName(device.hardwareLevel), LevelName(expected[handle].level));
    EXPECT_STREQ(device.name, expected[handle].name);
    EXPECT_EQ(GuidText(device.deviceTypeGuid), GuidText(TypeOf(expected[handle].level)));
    // Neither adapter had a later report merged into it.
    EXPECT_EQ(GuidText(device.driverGuid), kZeroGuid);
    EXPECT_EQ(device.isPrimaryDisplay, expected[handle].primary ? 1u : 0u);
    EXPECT_EQ(device.monitor, expected[handle].primary ? nullptr : Monitor(2));
    EXPECT_EQ(GuidText(device.deviceIdentifier), expected[handle].primary
                                                     ? "{11111111-2222-3333-4444-555555555555}"
                                                     : "{22222222-3333-4444-5555-666666666666}");
  }

  // The list itself runs from the highest handle down, and each node shares
  // its DirectDraw device's interfaces.
  DWORD handle = static_cast<DWORD>(devices.size());
  // The counter starts at 10, one past the last handle, and drops before each comparison, so the
  // head must carry 9 and the tail 0.
  for (const CD3duDeviceNode* node = g_pD3duGlobals->d3duDevices->head; node != nullptr;
       node = node->next) {
    EXPECT_EQ(node->deviceDescription.handle, --handle);
    EXPECT_EQ(node->directDraw, node->ddrawDevice->directDraw);
    EXPECT_EQ(node->direct3D, node->ddrawDevice->direct3D);
  }
  // Catches a list that is too short: nine nodes would leave the counter at 1. A node too many
  // would already have failed in the loop, where the counter wraps below 0.
  EXPECT_EQ(handle, 0u);
}

TEST_F(DeviceListTest, MergedAdapterGivesItsDevicesTheAdoptedGuid) {
  UseMachine("two_adapters");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  const std::vector<DeviceDescription> devices = AllDescriptions();
  ASSERT_EQ(devices.size(), 5u);
  // Handle 1 is the second adapter's HAL, whose node adopted no GUID. Handle 3 is the first
  // adapter's HAL, whose name, GUID and monitor all come from the later report merged into its
  // node.
  EXPECT_EQ(GuidText(devices[1].driverGuid), kZeroGuid);
  EXPECT_EQ(GuidText(devices[3].driverGuid), "{AAAAAAAA-0000-0000-0000-000000000001}");
  EXPECT_STREQ(devices[3].name, "First Adapter On Monitor 1 \\ First HAL");
  EXPECT_EQ(devices[3].monitor, Monitor(1));
}

TEST_F(DeviceListTest, NameLongerThanTheFieldIsCutAfter255Characters) {
  UseMachine("long_name");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  DeviceDescription device;
  // Filled with a nonzero pattern so that a missing terminator, or a name that runs into the next
  // field, cannot pass unnoticed.
  std::memset(&device, 0x5A, sizeof(device));
  ASSERT_EQ(D3DXGetDeviceDescription(0, &device), RESULT_OK);
  // The string is read up to its terminator, so a length of exactly 255 also proves that the
  // terminator sits at index 255.
  EXPECT_EQ(std::string(device.name), std::string(255, 'D'));
  EXPECT_EQ(device.isPrimaryDisplay, 1u) << "the field after the name is intact";
}

// Which handle each request resolves to, on machines that put the primary
// display's devices first, last, or nowhere.
TEST_F(DeviceListTest, RequestsResolveToTheBestMatchingDevice) {
  // Kept signed and negative so that it cannot equal a real handle; it is tested before the value
  // is cast to DWORD.
  const long kBad = -1;
  struct Case {
    const char* machine;
    DWORD request;
    long handle;  // kBad: RESULT_BAD_HANDLE
  };
  // D3DX_DEFAULT settles only for a device of the primary display: the T&L device 9 on "handles",
  // the HAL 0 on "primary_reported_last", and nothing on "no_primary_display" although two HAL
  // devices exist. A level request prefers the primary display too, but falls back to another
  // adapter's device of that same level, never to a different level.
  const Case cases[] = {
      {"handles", D3DX_DEFAULT, 9},
      {"handles", LEVEL_HW_TRANSFORM_LIGHTING, 9},
      {"handles", LEVEL_HW_RASTER, 8},
      {"handles", LEVEL_SW_RGB, 7},
      {"handles", LEVEL_SW_REFERENCE, 6},
      {"handles", LEVEL_NULL_DEVICE, 5},
      // Second adapter: RGB 0, HAL 1; primary: RGB 2, HAL 3, T&L 4.
      {"two_adapters", D3DX_DEFAULT, 4},
      {"two_adapters", LEVEL_HW_RASTER, 3},
      {"two_adapters", LEVEL_SW_RGB, 2},
      {"two_adapters", LEVEL_SW_REFERENCE, kBad},
      {"two_adapters", LEVEL_NULL_DEVICE, kBad},
      // Two HAL devices, neither on the primary display: the lower handle.
      {"no_primary_display", LEVEL_HW_RASTER, 0},
      {"no_primary_display", D3DX_DEFAULT, kBad},
      {"no_primary_display", LEVEL_HW_TRANSFORM_LIGHTING, kBad},
      // The walk meets the second adapter's HAL (handle 1) before the
      // primary display's (handle 0), which still wins.
      {"primary_reported_last", LEVEL_HW_RASTER, 0},
      {"primary_reported_last", D3DX_DEFAULT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + ", " + LevelName(c.request));
    UseMachine(c.machine);
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    DeviceDescription device;
    std::memset(&device, 0x5A, sizeof(device));
    // Snapshot of the filled description, to show that a refused request writes nothing into the
    // caller's memory.
    const DeviceDescription untouched = device;
    const HRESULT result = D3DXGetDeviceDescription(c.request, &device);
    if (c.handle == kBad) {
      EXPECT_EQ(result, RESULT_BAD_HANDLE);
      EXPECT_EQ(std::memcmp(&device, &untouched, sizeof(device)), 0);
      // The mode count has no error code to return, so the same unmatched request must come back
      // as zero modes.
      EXPECT_EQ(D3DXQueryVideoModeCount(c.request, 0), 0u);
    } else {
      ASSERT_EQ(result, RESULT_OK);
      EXPECT_EQ(device.handle, static_cast<DWORD>(c.handle));
      // D3DX_DEFAULT is not a level, so there is no level to compare the result with.
      if (c.request != D3DX_DEFAULT) {
        EXPECT_EQ(device.hardwareLevel, c.request);
      }
      // The handle that a request yields must itself be a valid request for the same device:
      // LEVEL_HW_RASTER on "two_adapters" gives 3, and asking for 3 has to return the same name.
      DeviceDescription direct;
      ASSERT_EQ(D3DXGetDeviceDescription(device.handle, &direct), RESULT_OK);
      EXPECT_STREQ(direct.name, device.name);
    }
    // Each row builds its own layer, so this one must end before the next row switches the
    // machine.
    EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
  }
}

TEST_F(DeviceListTest, UnmatchedRequestsSayWhichKindOfRequestFailed) {
  UseMachine("no_primary_display");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  // Runs before the test goes to g_pD3duGlobals directly, so that the device list is built by
  // then. The count of two also shows that the failures below come from matching and not from an
  // empty list.
  ASSERT_EQ(D3DXQueryDeviceCount(), 2u);
  struct Case {
    DWORD request;
    const char* message;
  };
  const Case cases[] = {
      {D3DX_DEFAULT,
       "CD3duGlobals::FindBestMatchForHWLevel - D3DX_DEFAULT was passed, but no D3DX handles are "
       "available."},
      {LEVEL_NULL_DEVICE,
       "CD3duGlobals::FindBestMatchForHWLevel - There is no D3DX handle matching the requested "
       "level of hardware acceleration."},
  };
  for (const Case& c : cases) {
    // A marker value: the search must throw without having stored a handle.
    DWORD out = 0xABCDu;
    try {
      g_pD3duGlobals->FindBestMatchForHWLevel(c.request, &out);
      // Reached only when the call returns normally, which would otherwise let the row pass
      // without checking anything.
      ADD_FAILURE() << "no exception for " << LevelName(c.request);
    } catch (const CD3DXException& e) {
      EXPECT_EQ(e.result, RESULT_BAD_HANDLE);
      EXPECT_STREQ(e.message, c.message);
    }
    EXPECT_EQ(out, 0xABCDu);
    // The same request through GetDeviceNode reports the failure as null instead of letting the
    // exception out.
    EXPECT_EQ(g_pD3duGlobals->GetDeviceNode(c.request), nullptr);
  }
  // The counterpart that succeeds, so a GetDeviceNode that returned null for everything would fail
  // here.
  EXPECT_NE(g_pD3duGlobals->GetDeviceNode(LEVEL_HW_RASTER), nullptr);
  // A number far above the two handles must give null as well.
  EXPECT_EQ(g_pD3duGlobals->GetDeviceNode(0xFFFFFFF9u), nullptr);
}

}  // namespace
