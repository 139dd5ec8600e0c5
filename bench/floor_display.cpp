/*
 * Starts a full-screen Direct3D 7 display on a DirectDraw object the caller supplies and draws one
 * triangle to it. Start stores the interfaces as it obtains them and stops at the first step that
 * fails, leaving the destructor to release whatever was reached. PresentFrame relies on a Start
 * that returned true, since it uses the device, the surfaces and the stored size.
 */
#include "bench/floor_display.h"

#include "tests/consumer/game_demo/game_display.h"
#include "tests/consumer/game_demo/hresult_text.h"

namespace {

// Clearing the pointer makes a second call on it do nothing; null is accepted, as after a start
// that stopped early.
template <typename T>
void ReleaseInterface(T** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

}  // namespace

// Goes in reverse of the start: the device before the surfaces it draws to, and DirectDraw last
// because RestoreDisplayMode is called on it.
FloorDisplay::~FloorDisplay() {
  ReleaseInterface(&device_);
  ReleaseInterface(&direct3D_);
  // Only forgotten, not released: Start gave this reference back already.
  backBuffer_ = nullptr;
  ReleaseInterface(&primary_);
  if (directDraw_ != nullptr && displayModeSet_) directDraw_->RestoreDisplayMode();
  ReleaseInterface(&directDraw_);
}

// Every call below is one of GameDisplay::Start's, in its order and with its
// arguments; only DirectDrawCreateEx is the caller's. A difference here
// would measure another start than the game's.
bool FloorDisplay::Start(HWND window, IDirectDraw7* directDraw, IDirect3D7* direct3D,
                         const GUID& deviceType, DWORD width, DWORD height, DWORD bitsPerPixel,
                         std::string* failure) {
  // Stored before anything can fail, so the destructor gives back both references even when the
  // first step fails.
  directDraw_ = directDraw;
  direct3D_ = direct3D;
  HRESULT result = directDraw_->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  if (FAILED(result)) {
    *failure = StepFailure("SetCooperativeLevel", result);
    return false;
  }
  result = directDraw_->SetDisplayMode(width, height, bitsPerPixel, 0, 0);
  if (FAILED(result)) {
    *failure = StepFailure("SetDisplayMode", result);
    return false;
  }
  // Set only once the mode has changed, so the destructor does not restore a mode that was never
  // set.
  displayModeSet_ = true;
  width_ = width;
  height_ = height;

  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // DDSCAPS_3DDEVICE lets the back buffer serve as the render target of the device created below.
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                        DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  desc.dwBackBufferCount = 1;
  result = directDraw_->CreateSurface(&desc, &primary_, nullptr);
  if (FAILED(result)) {
    primary_ = nullptr;
    *failure = StepFailure("CreateSurface (flipping primary, one back buffer)", result);
    return false;
  }
  DDSCAPS2 backCaps = {};
  backCaps.dwCaps = DDSCAPS_BACKBUFFER;
  result = primary_->GetAttachedSurface(&backCaps, &backBuffer_);
  if (FAILED(result)) {
    backBuffer_ = nullptr;
    *failure = StepFailure("GetAttachedSurface (back buffer)", result);
    return false;
  }
  // The primary's chain keeps the back buffer alive.
  backBuffer_->Release();

  if (direct3D_ == nullptr) {
    result = directDraw_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D_));
    if (FAILED(result)) {
      direct3D_ = nullptr;
      *failure = StepFailure("QueryInterface (IDirect3D7)", result);
      return false;
    }
  }
  result = direct3D_->CreateDevice(deviceType, backBuffer_, &device_);
  if (FAILED(result)) {
    device_ = nullptr;
    *failure = StepFailure("CreateDevice", result);
    return false;
  }
  D3DVIEWPORT7 viewport = {0, 0, width_, height_, 0.0f, 1.0f};
  result = device_->SetViewport(&viewport);
  if (FAILED(result)) {
    *failure = StepFailure("SetViewport", result);
    return false;
  }
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  return true;
}

// GameDisplay::PresentFrame's calls: the game's triangle on its background.
bool FloorDisplay::PresentFrame(bool* presented, std::string* failure) {
  *presented = false;
  const float centerX = static_cast<float>(width_) / 2;
  const float centerY = static_cast<float>(height_) / 2;
  const float size = static_cast<float>(height_) / 4;
  D3DTLVERTEX vertices[3] = {};
  // At 640x480 the centre is (320, 240) and size is 120, giving corners (320, 120), (440, 360) and
  // (200, 360).
  const float corners[3][2] = {
      {centerX, centerY - size}, {centerX + size, centerY + size}, {centerX - size, centerY + size}};
  for (int i = 0; i < 3; ++i) {
    vertices[i].sx = corners[i][0];
    vertices[i].sy = corners[i][1];
    vertices[i].sz = 0.5f;
    vertices[i].rhw = 1.0f;
    vertices[i].color = 0xFF000000u | kTriangleColor;
  }
  HRESULT result = device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kClearColor, 1.0f, 0);
  if (FAILED(result)) {
    *failure = StepFailure("Clear", result);
    return false;
  }
  result = device_->BeginScene();
  if (FAILED(result)) {
    *failure = StepFailure("BeginScene", result);
    return false;
  }
  result = device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, vertices, 3, 0);
  // EndScene is called even after a failed draw, so the scene begun above is closed; the draw's
  // error takes precedence in the report.
  const HRESULT endResult = device_->EndScene();
  if (FAILED(result) || FAILED(endResult)) {
    *failure = FAILED(result) ? StepFailure("DrawPrimitive", result) : StepFailure("EndScene", endResult);
    return false;
  }
  result = primary_->Flip(nullptr, DDFLIP_WAIT);
  if (result == DDERR_SURFACELOST) {
    result = directDraw_->RestoreAllSurfaces();
    if (FAILED(result)) {
      *failure = StepFailure("RestoreAllSurfaces", result);
      return false;
    }
    // True with *presented still false: the surfaces are back but their contents are not, so the
    // frame has to be drawn again to be seen.
    return true;
  }
  if (FAILED(result)) {
    *failure = StepFailure("Flip", result);
    return false;
  }
  *presented = true;
  return true;
}
