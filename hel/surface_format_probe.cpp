#include "hel/surface_format_probe.h"

#include <cstring>

#include "base/d3du_release.h"
#include "hel/probe_surface.h"

namespace {

bool InRange(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }

// Flags that follow from a known code alone. FORMAT_X8R8G8B8 has no FMT_RGB
// and FORMAT_A8L8 no FMT_LUMINANCE: the cache stores these flags and every
// reader of it expects exactly this table.
DWORD FlagsOfCode(int32_t code) {
  DWORD flags = 0;
  if (InRange(code, FORMAT_Z16, FORMAT_S8Z24)) flags |= FMT_DEPTH;
  if (InRange(code, FORMAT_Z15S1, FORMAT_S8Z24)) flags |= FMT_STENCIL;
  if (code == FORMAT_R8G8B8 || code == FORMAT_A8R8G8B8 || InRange(code, FORMAT_R5G6B5, FORMAT_A4R4G4B4) ||
      InRange(code, FORMAT_DXT1, FORMAT_R3G3B2)) {
    flags |= FMT_RGB;
  }
  if (InRange(code, FORMAT_V8U8, FORMAT_L8V8U8)) flags |= FMT_BUMP;
  if (code == FORMAT_L8 || code == FORMAT_L6V5U5 || code == FORMAT_L8V8U8) flags |= FMT_LUMINANCE;
  return flags;
}

// Flags of a format the table does not know, from what it reports of itself.
DWORD FlagsOfUnknownFormat(const DDPIXELFORMAT& pixelFormat) {
  const DWORD reported = pixelFormat.dwFlags;
  DWORD flags = 0;
  if ((reported & (DDPF_ZBUFFER | DDPF_ZPIXELS)) != 0 && pixelFormat.dwZBufferBitDepth != 0) {
    flags |= FMT_DEPTH;
  }
  if ((reported & DDPF_STENCILBUFFER) != 0 && pixelFormat.dwStencilBitDepth != 0) {
    flags |= FMT_STENCIL;
  }
  // Everything without a depth or stencil flag counts as colour, luminance
  // and YUV formats included.
  if ((reported & (DDPF_ZBUFFER | DDPF_ZPIXELS | DDPF_STENCILBUFFER)) == 0) flags |= FMT_RGB;
  if ((reported & (DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE)) != 0) flags |= FMT_BUMP;
  if ((reported & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE)) != 0) flags |= FMT_LUMINANCE;
  return flags;
}

bool IsDeviceType(const GUID& deviceGuid, const GUID& type) {
  return std::memcmp(&deviceGuid, &type, sizeof(GUID)) == 0;
}

// Whether the surface test is run for `code` on device type `deviceGuid`.
// The palettised and the 8-bit colour format are not tried on the reference
// and null rasterizers.
bool IsTestedForRendering(int32_t code, const GUID& deviceGuid) {
  if (InRange(code, FORMAT_R8G8B8, FORMAT_X1R5G5B5) || InRange(code, FORMAT_A1R5G5B5, FORMAT_A4R4G4B4)) {
    return true;
  }
  if (code == FORMAT_P8 || code == FORMAT_R3G3B2) {
    return !IsDeviceType(deviceGuid, IID_IDirect3DRefDevice) &&
           !IsDeviceType(deviceGuid, IID_IDirect3DNullDevice);
  }
  return false;
}

// Tries to create a device of type `deviceGuid` on a 64x64 texture of
// `pixelFormat`. Releases everything it created, whatever the outcome.
bool CanRenderInto(const DDPIXELFORMAT& pixelFormat, IDirect3D7* direct3D, IDirectDraw7* directDraw,
                   const GUID& deviceGuid) {
  const bool hardware = IsDeviceType(deviceGuid, IID_IDirect3DHALDevice) ||
                        IsDeviceType(deviceGuid, IID_IDirect3DTnLHalDevice);
  DDSURFACEDESC2 description = DescribeProbeSurface(
      pixelFormat, DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE |
                       (hardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY));

  IDirectDrawSurface7* surface = nullptr;
  IDirectDrawPalette* palette = nullptr;
  IDirect3DDevice7* device = nullptr;
  bool renderable = false;
  if (SUCCEEDED(directDraw->CreateSurface(&description, &surface, nullptr)) &&
      SUCCEEDED(surface->GetSurfaceDesc(&description))) {
    bool ready = true;
    if ((description.dwFlags & DDSD_PIXELFORMAT) != 0 &&
        (description.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0) {
      PALETTEENTRY entries[256];
      std::memset(entries, 0, sizeof(entries));
      ready = SUCCEEDED(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr)) &&
              SUCCEEDED(surface->SetPalette(palette));
    }
    renderable = ready && SUCCEEDED(direct3D->CreateDevice(deviceGuid, surface, &device));
  }
  ReleaseInterface(device);
  ReleaseInterface(surface);
  ReleaseInterface(palette);
  return renderable;
}

}  // namespace

int32_t LookupSurfaceFormat(const DDPIXELFORMAT* pixelFormat) {
  if (pixelFormat == nullptr) return FORMAT_NONE;
  const SurfaceFormatEntry* table = SurfaceFormatTable();
  for (size_t i = 0; i < SurfaceFormatTableSize(); ++i) {
    if (std::memcmp(pixelFormat, &table[i].pixelFormat, sizeof(DDPIXELFORMAT)) == 0) {
      return table[i].code;
    }
  }
  return FORMAT_NONE;
}

DWORD ProbeSurfaceFormat(const DDPIXELFORMAT* pixelFormat, int32_t format, IDirect3D7* direct3D,
                         IDirectDraw7* directDraw, const GUID& deviceGuid) {
  if (pixelFormat == nullptr) return 0;
  if (format == FORMAT_NONE) return FlagsOfUnknownFormat(*pixelFormat);

  DWORD flags = FlagsOfCode(format);
  if (direct3D != nullptr && directDraw != nullptr && IsTestedForRendering(format, deviceGuid) &&
      CanRenderInto(*pixelFormat, direct3D, directDraw, deviceGuid)) {
    flags |= FMT_RENDERABLE;
  }
  return flags;
}
