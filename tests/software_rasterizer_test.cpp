// The software rasterizer information on simulated machines: which
// rasterizers get a record, their capabilities and names, every reported
// format with its code and flags (the render test included), and the
// failures that end the measurement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "enum/d3du_globals.h"
#include "base/d3dx_exception.h"
#include "hel/hel_info.h"
#include "hel/surface_format_probe.h"
#include "platform/sim/sim_control.h"
#include "tests/layer_fixture.h"

namespace {

struct Format {
  int32_t code;
  DWORD flags;
  bool operator==(const Format& other) const { return code == other.code && flags == other.flags; }
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << "{" << format.code << ", 0x" << std::hex << format.flags << std::dec << "}";
}

// The formats of a record from the head of its list; every known code must
// carry its table entry's bytes, since the platform reported exactly those.
std::vector<Format> FormatsOf(const CSwDeviceInfo* record) {
  std::vector<Format> formats;
  if (record == nullptr) {
    ADD_FAILURE() << "no record";
    return formats;
  }
  for (const CSurfaceFormatNode* node = record->formats.head; node != nullptr; node = node->next) {
    formats.push_back({node->format, node->formatFlags});
    if (node->format != FORMAT_NONE) {
      const SurfaceFormatEntry* entry = FindSurfaceFormatByCode(node->format);
      EXPECT_TRUE(entry != nullptr &&
                  std::memcmp(&entry->pixelFormat, &node->pixelFormat, sizeof(DDPIXELFORMAT)) == 0);
    }
  }
  EXPECT_EQ(formats.size(), record->formats.count);
  return formats;
}

constexpr DWORD kRender = FMT_RENDERABLE;

class SoftwareRasterizerTest : public LayerFixture {
 protected:
  CHelInfo& Build(const char* machine) {
    UseMachine(machine);
    EXPECT_EQ(D3DXInitialize(), RESULT_OK);
    EXPECT_NE(D3DXQueryDeviceCount(), 0u);
    return *g_pD3duGlobals->helInfo;
  }

  // The failure that the build raised, caught before the public functions
  // turn it into a bare result.
  static CD3DXException BuildFailure() {
    try {
      g_pD3duGlobals->EnsureBuilt();
    } catch (const CD3DXException& e) {
      return e;
    }
    ADD_FAILURE() << "the build succeeded";
    return CD3DXException("", RESULT_OK, 0);
  }
};

TEST_F(SoftwareRasterizerTest, FormatsGetTheirCodesAndFlagsNewestFirst) {
  const CHelInfo& hel = Build("formats");
  // RGB: depth formats first, then textures; the list runs newest first. X8R8G8B8 has
  // no FMT_RGB by its code; A8R8G8B8 is tried but is no render target; P4, L8, DXT1
  // and unknown formats are never tried although the machine would render into them.
  const std::vector<Format> rgb = {
      {FORMAT_NONE, FMT_RGB},                        // YV12
      {FORMAT_DXT1, FMT_RGB},
      {FORMAT_L8, FMT_LUMINANCE},
      {FORMAT_P4, FMT_RGB},
      {FORMAT_R3G3B2, FMT_RGB | kRender},
      {FORMAT_P8, FMT_RGB | kRender},                // with a zeroed palette attached
      {FORMAT_A8R8G8B8, FMT_RGB},
      {FORMAT_X8R8G8B8, kRender},
      {FORMAT_R5G6B5, FMT_RGB | kRender},
      {FORMAT_NONE, FMT_DEPTH},                      // 24-bit depth, not in the table
      {FORMAT_Z24S8, FMT_DEPTH | FMT_STENCIL},
      {FORMAT_Z16, FMT_DEPTH},
  };
  EXPECT_EQ(FormatsOf(hel.rgbInfo), rgb);
  // The reference and null rasterizers never try the 8-bit formats.
  const std::vector<Format> ref = {{FORMAT_R5G6B5, FMT_RGB | kRender},
                                   {FORMAT_R3G3B2, FMT_RGB},
                                   {FORMAT_P8, FMT_RGB},
                                   {FORMAT_Z16, FMT_DEPTH}};
  EXPECT_EQ(FormatsOf(hel.refInfo), ref);
  const std::vector<Format> null = {
      {FORMAT_R5G6B5, FMT_RGB | kRender}, {FORMAT_P8, FMT_RGB}, {FORMAT_Z32, FMT_DEPTH}};
  EXPECT_EQ(FormatsOf(hel.nullInfo), null);
  EXPECT_EQ(sim::CallCount("CreatePalette"), 1u);
  EXPECT_EQ(sim::CallCount("SetPalette"), 1u);
}

TEST_F(SoftwareRasterizerTest, RecordsCarryCapabilitiesNamesAndCompleteness) {
  const CHelInfo& hel = Build("formats");
  EXPECT_EQ(hel.helCaps.dwSize, sizeof(DDCAPS));
  EXPECT_EQ(hel.helCaps.dwCaps, 0x84C00640u);
  struct Expected {
    const CSwDeviceInfo* record;
    const char* name;
  };
  const Expected records[] = {
      {hel.rgbInfo, "Microsoft Direct3D RGB Software Emulation"},
      {hel.refInfo, "Microsoft Direct3D Reference Rasterizer"},
      {hel.nullInfo, "Microsoft Direct3D Null Rasterizer"},
  };
  for (const Expected& expected : records) {
    ASSERT_NE(expected.record, nullptr);
    EXPECT_STREQ(expected.record->name, expected.name);
    EXPECT_EQ(expected.record->complete, 1u);
  }
  EXPECT_EQ(hel.rgbInfo->caps.dwDevCaps, 0x0000AD51u);
  EXPECT_EQ(hel.rgbInfo->caps.deviceGUID.Data1, 0xA4665C60u);

  // A display without a HAL contributes only its software devices.
  const std::vector<DeviceDescription> devices = AllDescriptions();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_STREQ(devices[0].name, "Primary Display Driver \\ Microsoft Direct3D Null Rasterizer");
  EXPECT_EQ(devices[2].hardwareLevel, LEVEL_SW_RGB);
}

TEST_F(SoftwareRasterizerTest, FailedPaletteOnlyLeavesTheFormatNotRenderable) {
  for (const char* operation : {"CreatePalette", "SetPalette"}) {
    SCOPED_TRACE(operation);
    UseMachine("formats");
    ASSERT_TRUE(sim::FailCall(operation, 1, E_FAIL));
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    ASSERT_EQ(D3DXQueryDeviceCount(), 3u);
    bool seen = false;
    for (const Format& format : FormatsOf(g_pD3duGlobals->helInfo->rgbInfo)) {
      if (format.code != FORMAT_P8) continue;
      EXPECT_EQ(format.flags, FMT_RGB);
      seen = true;
    }
    EXPECT_TRUE(seen);
    ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
    EXPECT_EQ(sim::LiveObjects(), 0u);
  }
}

TEST_F(SoftwareRasterizerTest, RasterizerWhoseDeviceCannotBeCreatedIsDropped) {
  const CHelInfo& hel = Build("reference_not_created");
  EXPECT_EQ(hel.refAvailable, 0u);
  EXPECT_EQ(hel.refInfo, nullptr);
  EXPECT_EQ(hel.rgbAvailable, 1u);
  EXPECT_NE(hel.rgbInfo, nullptr);
  EXPECT_NE(hel.nullInfo, nullptr);
  const std::vector<DeviceDescription> devices = AllDescriptions();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].hardwareLevel, LEVEL_NULL_DEVICE);
  EXPECT_EQ(devices[1].hardwareLevel, LEVEL_SW_RGB);
  EXPECT_EQ(devices[2].hardwareLevel, LEVEL_HW_RASTER);
  DeviceDescription device;
  EXPECT_EQ(D3DXGetDeviceDescription(LEVEL_SW_REFERENCE, &device), RESULT_BAD_HANDLE);
}

TEST_F(SoftwareRasterizerTest, DisplayWithoutSoftwareRasterizersStillMeasuresTheEmulation) {
  const CHelInfo& hel = Build("one_adapter");
  EXPECT_EQ(hel.helCaps.dwSize, sizeof(DDCAPS));
  EXPECT_EQ(hel.rgbInfo, nullptr);
  EXPECT_EQ(hel.refInfo, nullptr);
  EXPECT_EQ(hel.nullInfo, nullptr);
  EXPECT_EQ(sim::CallCount("CreateDevice"), 0u);
  EXPECT_EQ(D3DXQueryDeviceCount(), 1u);
}

TEST_F(SoftwareRasterizerTest, RasterizerWithoutDepthFormatFailsTheBuildEveryTime) {
  UseMachine("no_depth_format");
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXQueryDeviceCount(), 0u);
  const CD3DXException failure = BuildFailure();
  EXPECT_EQ(failure.result, RESULT_NO_DEPTH_FORMAT);
  EXPECT_STREQ(failure.message,
               "CHelInfo::GenerateSurfaceFormatList - ZBuffer format enumeration failed.");
  DeviceDescription device;
  EXPECT_EQ(D3DXGetDeviceDescription(D3DX_DEFAULT, &device), RESULT_NO_DEPTH_FORMAT);
}

// With the formats machine (one display report, then RGB, reference and
// null measured in turn), the n-th call of an operation that fails.
TEST_F(SoftwareRasterizerTest, PlatformFailuresWhileMeasuringEndTheBuildWithTheirResult) {
  const HRESULT kFailure = D3DU_HRESULT(0x8876017Cu);
  const char kInitialize[] = "CHelInfo::Initialize - Could not get software rasterizer info.";
  const char kFormats[] =
      "CHelInfo::GenerateSurfaceFormatList - Could not get software rasterizer info.";
  struct Case {
    const char* operation;
    uint64_t nth;  // counted with the display report's calls
    const char* message;
  };
  const Case cases[] = {
      {"DirectDrawCreateEx", 2, kInitialize},  {"SetCooperativeLevel", 3, kInitialize},
      {"QueryInterface", 2, kInitialize},      {"CreateSurface", 1, kInitialize},
      {"GetCaps", 1, kInitialize},             {"GetDeviceCaps", 1, kInitialize},
      {"DirectDrawCreateEx", 3, kFormats},     {"SetCooperativeLevel", 4, kFormats},
      {"QueryInterface", 3, kFormats},         {"CreateSurface", 2, kFormats},
      {"GetSurfaceDesc", 1, kFormats},         {"CreateDevice", 2, kFormats},
      {"EnumZBufferFormats", 1, kFormats},     {"EnumTextureFormats", 1, kFormats},
      {"EnumTextureFormats", 3, kFormats},  // the null rasterizer's, after two records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " #" + std::to_string(c.nth));
    UseMachine("formats");
    ASSERT_TRUE(sim::FailCall(c.operation, c.nth, kFailure));
    ASSERT_EQ(D3DXInitialize(), RESULT_OK);
    const CD3DXException failure = BuildFailure();
    EXPECT_EQ(failure.result, kFailure);
    EXPECT_STREQ(failure.message, c.message);
    EXPECT_EQ(g_pD3duGlobals->built, 0u);
    ASSERT_EQ(D3DXUninitialize(), RESULT_OK);
    EXPECT_EQ(sim::LiveObjects(), 0u);
  }
}

TEST_F(SoftwareRasterizerTest, DeviceThatCannotBeCreatedWhileMeasuringIsNoFailure) {
  UseMachine("formats");
  ASSERT_TRUE(sim::FailCall("CreateDevice", 1, E_FAIL));  // the RGB rasterizer's
  ASSERT_EQ(D3DXInitialize(), RESULT_OK);
  EXPECT_EQ(D3DXQueryDeviceCount(), 2u);
  EXPECT_EQ(g_pD3duGlobals->helInfo->rgbAvailable, 0u);
  EXPECT_EQ(g_pD3duGlobals->helInfo->rgbInfo, nullptr);
}

TEST_F(SoftwareRasterizerTest, FormatListOfAHardwareLevelIsNotMade) {
  CHelInfo& hel = Build("formats");
  sim::ResetCalls();
  for (DWORD level : {LEVEL_HW_RASTER, LEVEL_HW_TRANSFORM_LIGHTING, D3DX_DEFAULT, 0u}) {
    hel.GenerateSurfaceFormatList(level);
  }
  EXPECT_EQ(sim::CallCount("DirectDrawCreateEx"), 0u);
}

}  // namespace
