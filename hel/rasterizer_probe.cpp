#include "hel/rasterizer_probe.h"

#include <cstring>

#include "enum/d3du_release.h"
#include "enum/d3dx_exception.h"
#include "hel/probe_surface.h"

namespace {

// 32-bit RGB for an offscreen plain surface in system memory that a 3D
// device can render to. The alpha mask is filled although DDPF_ALPHAPIXELS
// is not set: the software rasterizers were always measured on exactly this
// surface.
DDSURFACEDESC2 ProbeSurfaceDescription() {
  DDPIXELFORMAT pixelFormat;
  std::memset(&pixelFormat, 0, sizeof(pixelFormat));
  pixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  pixelFormat.dwFlags = DDPF_RGB;
  pixelFormat.dwRGBBitCount = 32;
  pixelFormat.dwRBitMask = 0x00FF0000;
  pixelFormat.dwGBitMask = 0x0000FF00;
  pixelFormat.dwBBitMask = 0x000000FF;
  pixelFormat.dwRGBAlphaBitMask = 0xFF000000;
  return DescribeProbeSurface(pixelFormat,
                              DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN);
}

}  // namespace

void RaiseOnFailure(HRESULT result, const char* message) {
  if (FAILED(result)) D3DX_RAISE(result, message);
}

CRasterizerProbe::~CRasterizerProbe() {
  ReleaseInterface(device);
  ReleaseInterface(direct3D);
  ReleaseInterface(surface);
  ReleaseInterface(directDraw);
}

void CRasterizerProbe::Open(const char* message) {
  RaiseOnFailure(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                    nullptr),
                 message);
  RaiseOnFailure(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), message);
  RaiseOnFailure(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)),
                 message);
  DDSURFACEDESC2 description = ProbeSurfaceDescription();
  RaiseOnFailure(directDraw->CreateSurface(&description, &surface, nullptr), message);
}
