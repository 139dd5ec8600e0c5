// Direct3D on the simulated machine: device reports, which devices can be
// created on which surfaces, the formats the rasterizers report and the
// placement of capability words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pixel_formats.h"
#include "platform/sim/sim_test_support.h"

namespace {

using sim_test::Owned;
using sim_test::SimTest;

// Selects the monitor-1 driver of adapters.json, so it must equal the GUID given there.
const GUID kMonitor1Driver = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// Serves two purposes: the type written as text in the device report test, and elsewhere a type
// the loaded drivers do not list.
const GUID kVendorDevice = {
    0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};

// The name must be in the table, since the lookup's null result is not checked here.
const DDPIXELFORMAT& Format(const char* name) { return FindKnownPixelFormat(name)->format; }

bool SameBytes(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Holds its own copies of the texts and the description, so a report can be examined after the
// enumeration has ended.
struct DeviceReport {
  std::string description;
  std::string name;
  D3DDEVICEDESC7 desc;
};

using DeviceReports = sim_test::Recorder<DeviceReport>;

HRESULT WINAPI RecordDevice(char* description, char* name, D3DDEVICEDESC7* desc, void* context) {
  // Recorded before the text is altered below, so the report keeps what the machine sent. A false
  // result means the recorder has seen enough and turns into a cancel.
  const bool more = static_cast<DeviceReports*>(context)->Record({description, name, *desc});
  if (description[0] != '\0') description[0] = '!';  // scribbling on the texts changes nothing
  return more ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

// The context passed along with the format callbacks must be a vector of this exact type, as the
// cast cannot check it.
std::vector<DDPIXELFORMAT>* FormatsOf(void* context) {
  return static_cast<std::vector<DDPIXELFORMAT>*>(context);
}

HRESULT WINAPI RecordFormat(DDPIXELFORMAT* format, void* context) {
  FormatsOf(context)->push_back(*format);
  return D3DENUMRET_OK;
}

// Cancels after storing one format, to show that the enumeration really stops.
HRESULT WINAPI RecordFirstFormat(DDPIXELFORMAT* format, void* context) {
  FormatsOf(context)->push_back(*format);
  return D3DENUMRET_CANCEL;
}

class SimDirect3D : public SimTest {};

// A device of `type` on a 64x64 surface of its own (the device holds it).
Owned<IDirect3DDevice7> DeviceOnNewSurface(IDirectDraw7* directDraw, IDirect3D7* direct3D,
                                           REFCLSID type, DWORD surfaceCaps) {
  Owned<IDirectDrawSurface7> surface = SimTest::CreateSurface(directDraw, surfaceCaps, nullptr);
  // Stays null if the surface or the device cannot be made; the callers test for that with
  // ASSERT_TRUE.
  IDirect3DDevice7* device = nullptr;
  if (surface) {
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions
    // returning void.
    EXPECT_EQ(direct3D->CreateDevice(type, surface.get(), &device), D3D_OK);
  }
  return Owned<IDirect3DDevice7>(device);
}

// Checks order, texts and GUIDs of the reported devices, then early cancelling, then a device type
// the machine text gives as a GUID.
TEST_F(SimDirect3D, ReportsTheDriversDevicesInOrder) {
  Load("adapters.json");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
  DeviceReports reports;
  ASSERT_EQ(direct3D->EnumDevices(RecordDevice, &reports), D3D_OK);
  ASSERT_EQ(reports.seen.size(), 3u);
  EXPECT_EQ(reports.seen[0].description, "Example T&L HAL");
  EXPECT_EQ(reports.seen[0].name, "Direct3D T&L HAL");
  EXPECT_TRUE(IsEqualGUID(reports.seen[0].desc.deviceGUID, IID_IDirect3DTnLHalDevice));
  EXPECT_EQ(reports.seen[1].name, "Example HAL name");
  EXPECT_TRUE(IsEqualGUID(reports.seen[1].desc.deviceGUID, IID_IDirect3DHALDevice));
  EXPECT_TRUE(IsEqualGUID(reports.seen[2].desc.deviceGUID, IID_IDirect3DRGBDevice));
  // The value 1 comes from the RGB rasterizer's caps, which shows that EnumDevices copied them for
  // a software type.
  EXPECT_EQ(reports.seen[2].desc.dwDevCaps, 1u)
      << "a software device reports its rasterizer's caps";

  DeviceReports again;
  // Record asks to stop after the first device, so the callback cancels. The call still returns
  // D3D_OK, with one report instead of three.
  again.stopAfter = 1;
  ASSERT_EQ(direct3D->EnumDevices(RecordDevice, &again), D3D_OK);
  ASSERT_EQ(again.seen.size(), 1u);
  EXPECT_EQ(again.seen[0].description, "Example T&L HAL");

  // A type written as a GUID is reported with that GUID.
  LoadText(R"({"directDraw": {"drivers": [{"d3dDevices": [
      {"type": "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", "description": "Vendor device"}]}]}})");
  // Created after the new text is loaded, so that the enumeration sees the driver described there.
  Owned<IDirectDraw7> vendor = CreateDirectDraw();
  DeviceReports vendorReports;
  ASSERT_EQ(Direct3DOf(vendor.get())->EnumDevices(RecordDevice, &vendorReports), D3D_OK);
  ASSERT_EQ(vendorReports.seen.size(), 1u);
  // The last two groups of the written GUID, 1234 and 56789ABCDEF0, are the eight Data4 bytes in
  // reading order.
  EXPECT_TRUE(IsEqualGUID(vendorReports.seen[0].desc.deviceGUID, kVendorDevice));
  // The text gives no name for the device, so this is the name the machine supplies by default.
  EXPECT_EQ(vendorReports.seen[0].name, "Direct3D device");
}

// The probe surface of the software rasterizer measurement: a plain 32-bit
// surface whose format (an alpha mask without DDPF_ALPHAPIXELS) is in no table.
DDPIXELFORMAT ProbeFormat() {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = 32;
  format.dwRBitMask = 0x00FF0000;
  format.dwGBitMask = 0x0000FF00;
  format.dwBBitMask = 0x000000FF;
  // This mask sets the format apart from FORMAT_X8R8G8B8, whose mask is 0, while the missing flag
  // sets it apart from FORMAT_A8R8G8B8.
  format.dwRGBAlphaBitMask = 0xFF000000;
  return format;
}

// Reported when the surface itself could not be made. No case expects this value, so such a
// failure shows up as a mismatch and is not taken for an answer of CreateDevice.
const HRESULT kNoSurface = static_cast<HRESULT>(0x8000FFFFu);

// One attempt at creating a device: the type, the surface to try it on and the result wanted. The
// type is held by address, so it must point at a GUID that outlives the case.
struct CreateCase {
  const char* what;
  const GUID* type;
  DWORD caps;
  DDPIXELFORMAT format;
  HRESULT expected;
};

// Makes a surface as the case describes, tries the device on it and returns the result for the
// caller to compare. The device is released here, before the surface goes out of scope.
HRESULT TryCreateDevice(IDirectDraw7* directDraw, IDirect3D7* direct3D, const CreateCase& c) {
  Owned<IDirectDrawSurface7> surface = SimTest::CreateSurface(directDraw, c.caps, &c.format);
  if (!surface) return kNoSurface;
  IDirect3DDevice7* device = nullptr;
  const HRESULT result = direct3D->CreateDevice(*c.type, surface.get(), &device);
  // Checked for every case: success must deliver a device, and failure must leave the pointer
  // null.
  EXPECT_EQ(SUCCEEDED(result), device != nullptr);
  if (device != nullptr) device->Release();
  return result;
}

// Runs one table of cases on the default machine and another on adapters.json, covering texture
// targets, plain surfaces and hardware types.
TEST_F(SimDirect3D, DevicesRenderIntoTheSurfacesTheMachineAllows) {
  const DWORD sysTexture = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
  const DWORD vidTexture = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  // Has no texture flag, so CreateDevice takes the branch that asks for the machine's createDevice
  // result and ignores the format.
  const DWORD probe = DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
  const GUID* rgb = &IID_IDirect3DRGBDevice;
  const GUID* ref = &IID_IDirect3DRefDevice;
  const GUID* null = &IID_IDirect3DNullDevice;
  const GUID* hal = &IID_IDirect3DHALDevice;
  // The format decides for software types on textures: R5G6B5 is a listed target for RGB, A8R8G8B8
  // is not. For hardware types the memory decides: HAL with the same R5G6B5 texture works in video
  // memory and is refused in system memory.
  const std::vector<CreateCase> onDefault = {
      {"RGB into a listed render target", rgb, sysTexture, Format("FORMAT_R5G6B5"), D3D_OK},
      {"RGB into palettised texture", rgb, sysTexture, Format("FORMAT_P8"), D3D_OK},
      {"RGB into an unlisted texture format", rgb, sysTexture, Format("FORMAT_A8R8G8B8"),
       DDERR_INVALIDPIXELFORMAT},
      {"reference into A8R8G8B8", ref, sysTexture, Format("FORMAT_A8R8G8B8"), D3D_OK},
      {"reference into P8", ref, sysTexture, Format("FORMAT_P8"), DDERR_INVALIDPIXELFORMAT},
      {"null into DXT1", null, sysTexture, Format("FORMAT_DXT1"), DDERR_INVALIDPIXELFORMAT},
      {"null on the probe surface", null, probe, ProbeFormat(), D3D_OK},
      {"RGB on the probe surface", rgb, probe, ProbeFormat(), D3D_OK},
      {"HAL into video memory", hal, vidTexture, Format("FORMAT_R5G6B5"), D3D_OK},
      {"HAL into system memory", hal, sysTexture, Format("FORMAT_R5G6B5"), D3DERR_INVALID_DEVICE},
      {"T&L HAL into video memory", &IID_IDirect3DTnLHalDevice, vidTexture, Format("FORMAT_R5G6B5"),
       D3D_OK},
      {"a type no driver offers", &kVendorDevice, vidTexture, Format("FORMAT_R5G6B5"),
       D3DERR_INVALID_DEVICE},
  };
  {
    // The inner block releases the objects of the default machine before another machine is loaded
    // below.
    Owned<IDirectDraw7> directDraw = CreateDirectDraw();
    Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
    for (const CreateCase& c : onDefault) {
      EXPECT_EQ(TryCreateDevice(directDraw.get(), direct3D.get(), c), c.expected) << c.what;
    }
  }

  // adapters.json: the reference rasterizer's createDevice fails, and the
  // monitor-1 driver offers a HAL but no T&L HAL.
  Load("adapters.json");
  // The first two cases expect the same code by different routes: the probe surface gets it from
  // the machine's createDevice value, the texture from the search through an empty list of render
  // targets.
  const std::vector<CreateCase> onAdapters = {
      {"failing createDevice on the probe surface", ref, probe, ProbeFormat(),
       DDERR_INVALIDPIXELFORMAT},
      {"no render targets listed", ref, sysTexture, Format("FORMAT_R5G6B5"),
       DDERR_INVALIDPIXELFORMAT},
      {"a texture ignores createDevice", rgb, sysTexture, Format("FORMAT_R5G6B5"), D3D_OK},
      {"HAL the driver lists", hal, vidTexture, Format("FORMAT_R5G6B5"), D3D_OK},
      {"T&L HAL the driver lacks", &IID_IDirect3DTnLHalDevice, vidTexture, Format("FORMAT_R5G6B5"),
       D3DERR_INVALID_DEVICE},
  };
  // DirectDraw's creation call takes a non-const GUID pointer, so the constant is copied first.
  GUID monitor1 = kMonitor1Driver;
  Owned<IDirectDraw7> directDraw = CreateDirectDraw(&monitor1);
  Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
  for (const CreateCase& c : onAdapters) {
    EXPECT_EQ(TryCreateDevice(directDraw.get(), direct3D.get(), c), c.expected) << c.what;
  }
}

// Both objects come from the same machine and the surface is in system memory, which an RGB device
// accepts, so the owner is what the refusal rests on.
TEST_F(SimDirect3D, RefusesASurfaceOfAnotherDirectDrawObject) {
  Owned<IDirectDraw7> one = CreateDirectDraw();
  Owned<IDirectDraw7> other = CreateDirectDraw();
  Owned<IDirectDrawSurface7> surface =
      CreateSurface(other.get(), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, nullptr);
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(Direct3DOf(one.get())->CreateDevice(IID_IDirect3DRGBDevice, surface.get(), &device),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(device, nullptr);
}

// Covers the depth formats and texture formats of the RGB rasterizer, then the two answers for
// hardware types.
TEST_F(SimDirect3D, RasterizersReportTheirFormatsInOrder) {
  Load("adapters.json");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
  std::vector<DDPIXELFORMAT> depth;
  ASSERT_EQ(direct3D->EnumZBufferFormats(IID_IDirect3DRGBDevice, RecordFormat, &depth), D3D_OK);
  ASSERT_EQ(depth.size(), 2u);
  EXPECT_TRUE(SameBytes(depth[0], Format("FORMAT_Z16")));
  // Built by hand because the table of known formats has no 24-bit depth format without stencil.
  // The remaining members must be zero for the byte comparison to hold.
  DDPIXELFORMAT z24{};
  z24.dwSize = 32;
  z24.dwFlags = DDPF_ZBUFFER;
  z24.dwZBufferBitDepth = 24;
  z24.dwZBitMask = 0xFFFFFF;
  EXPECT_TRUE(SameBytes(depth[1], z24)) << "a format written as words";

  std::vector<DDPIXELFORMAT> first;
  ASSERT_EQ(direct3D->EnumZBufferFormats(IID_IDirect3DRGBDevice, RecordFirstFormat, &first),
            D3D_OK);
  // The full list has two formats, so a single one proves that the cancel was obeyed.
  EXPECT_EQ(first.size(), 1u);

  Owned<IDirect3DDevice7> device =
      DeviceOnNewSurface(directDraw.get(), direct3D.get(), IID_IDirect3DRGBDevice,
                         DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
  ASSERT_TRUE(device);
  std::vector<DDPIXELFORMAT> textures;
  ASSERT_EQ(device->EnumTextureFormats(RecordFormat, &textures), D3D_OK);
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_TRUE(SameBytes(textures[0], Format("FORMAT_R5G6B5")));
  // Only the code is compared, as this FourCC is not in the table of known formats.
  EXPECT_EQ(textures[1].dwFourCC, MAKEFOURCC('A', 'B', 'C', 'D'));
  EXPECT_TRUE(SameBytes(textures[2], Format("FORMAT_P8")));

  // Hardware types the driver lists report no depth formats; others are refused.
  std::vector<DDPIXELFORMAT> none;
  // Both calls share one vector, so the check at the end shows that neither the accepted nor the
  // refused type reported anything.
  EXPECT_EQ(direct3D->EnumZBufferFormats(IID_IDirect3DHALDevice, RecordFormat, &none), D3D_OK);
  EXPECT_EQ(direct3D->EnumZBufferFormats(kVendorDevice, RecordFormat, &none),
            D3DERR_INVALID_DEVICE);
  EXPECT_TRUE(none.empty());
}

// Compares the whole description byte for byte, so a member that is missing, misplaced or added
// fails the test.
TEST_F(SimDirect3D, DeviceCapsAreTheCapsWordsAndNothingElse) {
  Load("adapters.json");
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
  Owned<IDirect3DDevice7> device =
      DeviceOnNewSurface(directDraw.get(), direct3D.get(), IID_IDirect3DRGBDevice,
                         DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY);
  ASSERT_TRUE(device);

  D3DDEVICEDESC7 caps;
  // Filled with a non-zero pattern, so bytes that GetCaps left unwritten would show up in the
  // comparison.
  std::memset(&caps, 0xCD, sizeof caps);
  ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
  // Byte offsets divided by 4 give word positions: 64 is word 16, 152 is word 38, 196 is word 49
  // and 232 is word 58, counting from 0.
  static_assert(offsetof(D3DDEVICEDESC7, dpcTriCaps) + offsetof(D3DPRIMCAPS, dwMiscCaps) == 64 &&
                    offsetof(D3DDEVICEDESC7, dvGuardBandLeft) == 152 &&
                    offsetof(D3DDEVICEDESC7, deviceGUID) == 196 &&
                    offsetof(D3DDEVICEDESC7, dwReserved4) == 232,
                "the words of adapters.json sit at these members");
  D3DDEVICEDESC7 expected{};
  expected.dwDevCaps = 1;
  expected.dpcTriCaps.dwMiscCaps = 0x72;
  expected.dvGuardBandLeft = -2048.0f;
  // Only the first part of the GUID is expected. If GetCaps filled in the full device type, as
  // EnumDevices does, the other GUID bytes would no longer be zero and the comparison would fail.
  expected.deviceGUID.Data1 = 0xA4665C60;
  expected.dwReserved4 = 0xFFFFFFFF;
  EXPECT_EQ(std::memcmp(&caps, &expected, sizeof caps), 0)
      << "not even the device GUID is added to what the file gives";
  EXPECT_EQ(device->GetCaps(nullptr), DDERR_INVALIDPARAMS);
}

// Uses the default machine, where a HAL device can be made in video memory. Such a device has no
// rasterizer behind it, so caps and texture formats come back empty while the calls succeed.
TEST_F(SimDirect3D, HardwareDevicesHaveNoModelledCapsOrFormats) {
  Owned<IDirectDraw7> directDraw = CreateDirectDraw();
  Owned<IDirect3D7> direct3D = Direct3DOf(directDraw.get());
  Owned<IDirect3DDevice7> device =
      DeviceOnNewSurface(directDraw.get(), direct3D.get(), IID_IDirect3DHALDevice,
                         DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
  ASSERT_TRUE(device);
  D3DDEVICEDESC7 caps;
  // The pattern makes sure the zeros found below were written by GetCaps and were not there
  // before.
  std::memset(&caps, 0xCD, sizeof caps);
  ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
  const D3DDEVICEDESC7 zero{};
  EXPECT_EQ(std::memcmp(&caps, &zero, sizeof caps), 0);
  std::vector<DDPIXELFORMAT> textures;
  EXPECT_EQ(device->EnumTextureFormats(RecordFormat, &textures), D3D_OK);
  EXPECT_TRUE(textures.empty());
}

}  // namespace
