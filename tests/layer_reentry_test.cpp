// A call into the layer from code of the caller's that the platform runs
// inside one of the layer's calls (a window hook as the first query makes
// its windows): refused with RESULT_BUSY, touching nothing, and the outer
// call goes on as if nothing had happened.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "enum/d3dx_setup.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

using LayerReentryTest = LayerFixture;

// What every public function that touches the layer answered from inside,
// and whether it left its outputs alone.
struct InsideCalls {
  std::vector<HRESULT> results;
  std::vector<DWORD> counts;
  bool outputsUntouched = true;
};

void CallEverythingFromInside(InsideCalls* inside) {
  inside->results.push_back(D3DXInitialize());
  inside->counts.push_back(D3DXQueryDeviceCount());
  inside->counts.push_back(D3DXQueryVideoModeCount(0, 0));
  DeviceDescription description;
  std::memset(&description, 0x5A, sizeof(description));
  const DeviceDescription descriptionBefore = description;
  inside->results.push_back(D3DXGetDeviceDescription(0, &description));
  VideoMode mode = {1, 2, 3, 4};
  inside->results.push_back(D3DXGetVideoMode(0, 0, 0, &mode));
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  inside->results.push_back(D3DXGetDeviceInterfaces(D3DX_DEFAULT, &directDraw, &direct3D));
  SetupChoice choice{};
  SetupResolution resolution;
  std::memset(&resolution, 0x5A, sizeof(resolution));
  const SetupResolution resolutionBefore = resolution;
  inside->results.push_back(D3DXResolveSetupChoice(&choice, &resolution));
  inside->results.push_back(D3DXUninitialize());
  inside->outputsUntouched =
      std::memcmp(&description, &descriptionBefore, sizeof(description)) == 0 && mode.width == 1 &&
      mode.refreshRate == 4 && directDraw == nullptr && direct3D == nullptr &&
      std::memcmp(&resolution, &resolutionBefore, sizeof(resolution)) == 0;
}

// Each step of the build where the platform runs something of the caller's:
// the enumeration's start, each DirectDraw object made, each level set, the
// software rasterizers measured.
TEST_F(LayerReentryTest, CallsFromInsideABuildAreRefusedAndTheBuildGoesOn) {
  UseMachine("two_adapters");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  const std::vector<DeviceDescription> expected = AllDescriptions();
  ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
  sim::ResetCalls();

  for (const char* operation : {"DirectDrawEnumerateExA", "DirectDrawCreateEx", "SetCooperativeLevel",
                                "CreateDevice"}) {
    SCOPED_TRACE(operation);
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    InsideCalls inside;
    ASSERT_TRUE(sim::CallBackDuring(operation, 1, [&inside] { CallEverythingFromInside(&inside); }));
    EXPECT_EQ(D3DXQueryDeviceCount(), expected.size());
    ASSERT_EQ(inside.results.size(), 6u) << "the call-back did not run";
    for (const HRESULT result : inside.results) EXPECT_EQ(result, RESULT_BUSY);
    for (const DWORD count : inside.counts) EXPECT_EQ(count, 0u);
    EXPECT_TRUE(inside.outputsUntouched);
    // The outer build is whole: the same devices as a build left alone.
    const std::vector<DeviceDescription> built = AllDescriptions();
    ASSERT_EQ(built.size(), expected.size());
    for (size_t i = 0; i < built.size(); ++i) {
      EXPECT_STREQ(built[i].name, expected[i].name);
      EXPECT_EQ(D3DXQueryVideoModeCount(built[i].handle, 1),
                D3DXQueryVideoModeCount(expected[i].handle, 1));
    }
    ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
    EXPECT_EQ(sim::LiveObjects(), 0u) << "an object of the build outlived D3DXUninitialize";
  }
}

// The hand-over runs the platform too (the level it resets); the layer is
// free again once a refused call has returned.
TEST_F(LayerReentryTest, TheHandOverRefusesCallsFromInsideAndTheLayerIsFreeAfterwards) {
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  ASSERT_GT(D3DXQueryDeviceCount(), 0u);
  HRESULT inside = RESULT_OK;
  ASSERT_TRUE(sim::CallBackDuring("SetCooperativeLevel", 1, [&inside] { inside = D3DXUninitialize(); }));
  IDirectDraw7* directDraw = nullptr;
  ASSERT_EQ(D3DXGetDeviceInterfaces(D3DX_DEFAULT, &directDraw, nullptr), RESULT_OK);
  EXPECT_EQ(inside, RESULT_BUSY);
  ASSERT_NE(directDraw, nullptr);
  directDraw->Release();
  EXPECT_GT(D3DXQueryDeviceCount(), 0u);
  EXPECT_EQ(D3DXUninitialize(), RESULT_OK);
}

}  // namespace
