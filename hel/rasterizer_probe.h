// The platform objects on which the software rasterizers are measured: a
// DirectDraw object of the primary display driver, its Direct3D, a small
// system-memory surface, and a device created on it.
#ifndef HEL_RASTERIZER_PROBE_H_
#define HEL_RASTERIZER_PROBE_H_

#include "platform/platform.h"

// Owns whatever it holds. Its destructor is the one finishing step of every
// measurement: it releases the device, the Direct3D object, the surface and
// the DirectDraw object (each if held, in that order), on success and on
// failure alike.
struct CRasterizerProbe {
  CRasterizerProbe() = default;
  ~CRasterizerProbe();
  CRasterizerProbe(const CRasterizerProbe&) = delete;
  CRasterizerProbe& operator=(const CRasterizerProbe&) = delete;

  // Creates the DirectDraw object (no driver GUID), sets its cooperative
  // level (no window, normal), gets its Direct3D and creates the probe
  // surface. The first call that fails raises CD3DXException with `message`
  // and that call's result; what was acquired before stays held until
  // destruction.
  void Open(const char* message);

  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirectDrawSurface7* surface = nullptr;
  IDirect3DDevice7* device = nullptr;
};

// Raises CD3DXException with `message` and `result` when `result` is a
// failure.
void RaiseOnFailure(HRESULT result, const char* message);

#endif  // HEL_RASTERIZER_PROBE_H_
