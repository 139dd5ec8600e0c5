// D3DXGetDeviceInterfaces: a game is handed the very DirectDraw and
// Direct3D objects on which the layer found the device, as references of
// its own that outlive the layer if the game wants them to.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

using DeviceInterfacesTest = LayerFixture;

BOOL CALLBACK CollectMode(DDSURFACEDESC2* desc, void* context) {
  static_cast<std::vector<VideoMode>*>(context)->push_back(
      {desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount, 0});
  return TRUE;
}

std::vector<VideoMode> ModesOf(IDirectDraw7* directDraw) {
  std::vector<VideoMode> modes;
  EXPECT_EQ(directDraw->EnumDisplayModes(0, nullptr, &modes, CollectMode), DD_OK);
  return modes;
}

std::vector<VideoMode> LayerModesOf(DWORD handle) {
  std::vector<VideoMode> modes(D3DXQueryVideoModeCount(handle, 0));
  for (DWORD index = 0; index < modes.size(); ++index) {
    EXPECT_EQ(D3DXGetVideoMode(handle, 0, index, &modes[index]), RESULT_OK);
  }
  return modes;
}

bool SameModes(const std::vector<VideoMode>& a, const std::vector<VideoMode>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(VideoMode)) == 0);
}

// two_adapters: the primary display's driver, a later report of the same
// adapter with other modes (merged into the first), and a second adapter.
// Each device's objects are those of the report that made its node: their
// identifier is the device's, their modes are the device's list, and the
// devices of one driver share them.
TEST_F(DeviceInterfacesTest, EachDeviceGetsTheObjectsItWasFoundOn) {
  UseMachine("two_adapters");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  const std::vector<DeviceDescription> devices = AllDescriptions();
  ASSERT_EQ(devices.size(), 5u);
  std::vector<IDirectDraw7*> directDraws;
  std::vector<IDirect3D7*> direct3Ds;
  for (const DeviceDescription& device : devices) {
    SCOPED_TRACE(device.name);
    IDirectDraw7* directDraw = nullptr;
    IDirect3D7* direct3D = nullptr;
    ASSERT_EQ(D3DXGetDeviceInterfaces(device.handle, &directDraw, &direct3D), RESULT_OK);
    ASSERT_NE(directDraw, nullptr);
    ASSERT_NE(direct3D, nullptr);
    DDDEVICEIDENTIFIER2 identifier = {};
    ASSERT_EQ(directDraw->GetDeviceIdentifier(&identifier, 0), DD_OK);
    EXPECT_EQ(GuidText(identifier.guidDeviceIdentifier), GuidText(device.deviceIdentifier));
    EXPECT_TRUE(SameModes(ModesOf(directDraw), LayerModesOf(device.handle)));
    directDraws.push_back(directDraw);
    direct3Ds.push_back(direct3D);
  }
  // Handles 0-1: the second adapter; 2-4: the primary display's driver.
  EXPECT_EQ(directDraws[0], directDraws[1]);
  EXPECT_EQ(directDraws[2], directDraws[4]);
  EXPECT_NE(directDraws[1], directDraws[2]);
  EXPECT_EQ(direct3Ds[0], direct3Ds[1]);
  EXPECT_NE(direct3Ds[1], direct3Ds[2]);
  for (IDirectDraw7* directDraw : directDraws) directDraw->Release();
  for (IDirect3D7* direct3D : direct3Ds) direct3D->Release();
}

// The game's references keep the objects after the layer has gone; the
// last Release ends them (the fixture checks that none is left).
TEST_F(DeviceInterfacesTest, TheCallersReferencesOutliveTheLayer) {
  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  ASSERT_EQ(D3DXGetDeviceInterfaces(D3DX_DEFAULT, &directDraw, &direct3D), RESULT_OK);
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
  EXPECT_GT(sim::LiveObjects(), 0u);
  DDDEVICEIDENTIFIER2 identifier = {};
  EXPECT_EQ(directDraw->GetDeviceIdentifier(&identifier, 0), DD_OK);
  EXPECT_EQ(direct3D->Release(), 0u);
  EXPECT_EQ(directDraw->Release(), 0u);
}

bool SameMode(const sim::DisplayModeNow& now, const VideoMode& mode) {
  return now.width == mode.width && now.height == mode.height && now.bitsPerPixel == mode.bitsPerPixel;
}

bool DesktopMode() {
  const sim::DisplayModeNow now = sim::CurrentDisplayMode();
  return now.width == 0 && now.height == 0 && now.bitsPerPixel == 0;
}

// A game's window, as far as the simulated DirectDraw sees one.
HWND GameWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// A game that set its level and mode and let the objects go without giving
// them back: the next hand-over of that object, under any handle that shares
// it, is at the normal level in the desktop's mode again.
TEST_F(DeviceInterfacesTest, EveryHandOverIsAtTheNormalLevelInTheDesktopsMode) {
  UseMachine("two_adapters");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  VideoMode mode{};
  ASSERT_EQ(D3DXGetVideoMode(2, 0, 0, &mode), RESULT_OK);
  for (const DWORD handle : {DWORD{2}, DWORD{4}}) {  // the primary display's driver shares one object
    SCOPED_TRACE(handle);
    IDirectDraw7* directDraw = nullptr;
    IDirect3D7* direct3D = nullptr;
    ASSERT_EQ(D3DXGetDeviceInterfaces(handle, &directDraw, &direct3D), RESULT_OK);
    EXPECT_TRUE(DesktopMode());
    EXPECT_EQ(directDraw->SetDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0),
              DDERR_NOEXCLUSIVEMODE)
        << "handed over at the exclusive level";
    ASSERT_EQ(directDraw->SetCooperativeLevel(GameWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(directDraw->SetDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0), DD_OK);
    EXPECT_TRUE(SameMode(sim::CurrentDisplayMode(), mode));
    direct3D->Release();
    EXPECT_GT(directDraw->Release(), 0u) << "the layer still holds the object";
  }
  IDirectDraw7* directDraw = nullptr;
  ASSERT_EQ(D3DXGetDeviceInterfaces(2, &directDraw, nullptr), RESULT_OK);
  EXPECT_TRUE(DesktopMode());
  directDraw->Release();
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
}

// The documented start: the game takes the objects, ends the layer, and its
// own last Release is the objects' last one, which gives the display back.
TEST_F(DeviceInterfacesTest, AfterUninitializeTheGamesLastReleaseRestoresTheDisplay) {
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  VideoMode mode{};
  ASSERT_EQ(D3DXGetVideoMode(D3DX_DEFAULT, 0, 0, &mode), RESULT_OK);
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  ASSERT_EQ(D3DXGetDeviceInterfaces(D3DX_DEFAULT, &directDraw, &direct3D), RESULT_OK);
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
  ASSERT_EQ(directDraw->SetCooperativeLevel(GameWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(directDraw->SetDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0), DD_OK);
  EXPECT_TRUE(SameMode(sim::CurrentDisplayMode(), mode));
  EXPECT_EQ(direct3D->Release(), 0u);
  EXPECT_EQ(directDraw->Release(), 0u);
  EXPECT_TRUE(DesktopMode());
  EXPECT_EQ(sim::LiveObjects(), 0u);
}

// A null output asks for nothing and takes no reference; a failure hands
// nothing over and leaves both outputs as they were.
TEST_F(DeviceInterfacesTest, FailuresHandNothingOver) {
  IDirectDraw7* const kUntouchedDraw = reinterpret_cast<IDirectDraw7*>(0x1234);
  IDirect3D7* const kUntouched3D = reinterpret_cast<IDirect3D7*>(0x5678);
  IDirectDraw7* directDraw = kUntouchedDraw;
  IDirect3D7* direct3D = kUntouched3D;
  EXPECT_EQ(D3DXGetDeviceInterfaces(0, &directDraw, &direct3D), RESULT_NOT_INITIALIZED);

  UseMachine("enumerate_failed");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXGetDeviceInterfaces(0, &directDraw, &direct3D), RESULT_DEVICE_LIST_FAILED);
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);

  UseMachine("one_adapter");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  const DWORD count = D3DXQueryDeviceCount();
  EXPECT_EQ(D3DXGetDeviceInterfaces(count, &directDraw, &direct3D), RESULT_BAD_HANDLE);
  EXPECT_EQ(D3DXGetDeviceInterfaces(LEVEL_NULL_DEVICE, &directDraw, &direct3D), RESULT_BAD_HANDLE);
  EXPECT_EQ(directDraw, kUntouchedDraw);
  EXPECT_EQ(direct3D, kUntouched3D);

  EXPECT_EQ(D3DXGetDeviceInterfaces(0, nullptr, nullptr), RESULT_OK);
  direct3D = nullptr;
  EXPECT_EQ(D3DXGetDeviceInterfaces(0, nullptr, &direct3D), RESULT_OK);
  ASSERT_NE(direct3D, nullptr);
  direct3D->Release();
}

}  // namespace
