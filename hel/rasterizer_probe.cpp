/*
 * Acquires the platform objects in dependency order, raising on the first failure, and releases
 * them on destruction.
 */
#include "hel/rasterizer_probe.h"

#include "base/d3du_release.h"
#include "base/d3dx_exception.h"
#include "hel/probe_surface.h"

void RaiseOnFailure(HRESULT result, const char* message) {
  if (FAILED(result)) D3DX_RAISE(result, message);
}

CRasterizerProbe::~CRasterizerProbe() {
  ReleaseInterface(device);
  ReleaseInterface(direct3D);
  ReleaseInterface(surface);
  ReleaseInterface(directDraw);
}

// Call this once per object: a second call would overwrite pointers that are still held. `device`
// stays null here.
void CRasterizerProbe::Open(const char* message) {
  RaiseOnFailure(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                    nullptr),
                 message);
  // DirectDraw refuses to create surfaces before a cooperative level is set, so this precedes
  // CreateSurface.
  RaiseOnFailure(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), message);
  RaiseOnFailure(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)),
                 message);
  DDSURFACEDESC2 description = DescribeRasterizerProbeSurface();
  RaiseOnFailure(directDraw->CreateSurface(&description, &surface, nullptr), message);
}
