/*
 * Brings up a full-screen Direct3D 7 device on a flipping DirectDraw surface, draws one fixed
 * triangle per frame and reads the visible pixels back. Start works in dependency order:
 * DirectDraw, exclusive mode, display mode, primary surface, back buffer, device. A failing step
 * returns at once and leaves the earlier objects in the members, where Release, run by the
 * destructor, undoes them. PresentFrame and ReadScreen use those members without null checks, so
 * they need a Start that returned true.
 */
#include "game_display.h"

#include <cstring>

#include "hresult_text.h"

namespace {

bool IsNullGuid(const GUID& guid) {
  static const GUID kNull = {};
  return std::memcmp(&guid, &kNull, sizeof(guid)) == 0;
}

// Nulling the pointer after the Release makes a second call on it do nothing, and lets Start tell
// from null that an object still has to be made.
template <typename T>
void ReleaseInterface(T** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

}  // namespace

std::string ModeText(DWORD width, DWORD height, DWORD bitsPerPixel) {
  return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bitsPerPixel);
}

GameDisplay::~GameDisplay() { Release(); }

// Users go before what they use: the device before the surfaces it draws on, and DirectDraw last
// because RestoreDisplayMode is still called on it.
void GameDisplay::Release() {
  ReleaseInterface(&device_);
  ReleaseInterface(&direct3D_);
  // Just forgotten, not released: Start already gave back the reference GetAttachedSurface had
  // counted, so a Release here would be one too many.
  backBuffer_ = nullptr;
  ReleaseInterface(&primary_);
  // The game ended the layer once it held the objects (game_main.cpp), so
  // this is their last reference: it leaves exclusive mode as well.
  if (directDraw_ != nullptr && displayModeSet_) directDraw_->RestoreDisplayMode();
  ReleaseInterface(&directDraw_);
}

// Keeps the pointers without an AddRef, so the caller's references become this object's. Whatever
// was held before is released first.
void GameDisplay::Adopt(IDirectDraw7* directDraw, IDirect3D7* direct3D) {
  ReleaseInterface(&directDraw_);
  ReleaseInterface(&direct3D_);
  directDraw_ = directDraw;
  direct3D_ = direct3D;
}

bool GameDisplay::Start(HWND window, const DeviceDescription& device, const VideoMode& mode,
                        std::string* failure) {
  HRESULT result = S_OK;
  if (directDraw_ == nullptr) {
    // The primary display has no GUID of its own; DirectDraw wants null then.
    GUID driverGuid = device.driverGuid;
    // DirectDrawCreateEx takes a pointer to a non-const GUID, hence the local copy of the field
    // from the const description.
    result = DirectDrawCreateEx(IsNullGuid(driverGuid) ? nullptr : &driverGuid,
                                reinterpret_cast<void**>(&directDraw_), IID_IDirectDraw7, nullptr);
    if (FAILED(result)) {
      directDraw_ = nullptr;
      *failure = StepFailure("DirectDrawCreateEx", result);
      return false;
    }
  }
  // Has to come first: DirectDraw refuses a flipping primary surface without exclusive mode.
  result = directDraw_->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  if (FAILED(result)) {
    *failure = StepFailure("SetCooperativeLevel", result);
    return false;
  }
  result = directDraw_->SetDisplayMode(mode.width, mode.height, mode.bitsPerPixel, 0, 0);
  if (FAILED(result)) {
    *failure = StepFailure("SetDisplayMode " + ModeText(mode.width, mode.height, mode.bitsPerPixel), result);
    return false;
  }
  // Set once the mode has really changed, so Release does not restore a mode that was never set. A
  // later failure in Start still leaves it true.
  displayModeSet_ = true;
  width_ = mode.width;
  height_ = mode.height;

  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // FLIP and COMPLEX go together for a chain of surfaces, and 3DDEVICE is what lets CreateDevice
  // render to the back buffer.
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
  // GetAttachedSurface counts a reference of its own; the primary's chain
  // keeps the back buffer alive as long as the primary lives.
  backBuffer_->Release();

  if (direct3D_ == nullptr) {
    // Asked of the same DirectDraw object that made the surfaces, since the device must be created
    // on a back buffer belonging to it.
    result = directDraw_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D_));
    if (FAILED(result)) {
      direct3D_ = nullptr;
      *failure = StepFailure("QueryInterface (IDirect3D7)", result);
      return false;
    }
  }
  result = direct3D_->CreateDevice(device.deviceTypeGuid, backBuffer_, &device_);
  if (FAILED(result)) {
    device_ = nullptr;
    *failure = StepFailure("CreateDevice", result);
    return false;
  }
  // Covers the whole mode with the full depth range 0 to 1; the 0.5 that PresentFrame gives its
  // vertices lies inside it.
  D3DVIEWPORT7 viewport = {0, 0, width_, height_, 0.0f, 1.0f};
  result = device_->SetViewport(&viewport);
  if (FAILED(result)) {
    *failure = StepFailure("SetViewport", result);
    return false;
  }
  // Pre-transformed vertices, no depth buffer; no dithering, so the colour
  // on the screen is the colour drawn, rounded.
  device_->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  // With culling off, the triangle shows whichever way round its corners are listed.
  device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  return true;
}

bool GameDisplay::PresentFrame(bool* presented, std::string* failure) {
  *presented = false;
  const float centerX = static_cast<float>(width_) / 2;
  const float centerY = static_cast<float>(height_) / 2;
  // Sized from the height, so the triangle keeps its shape in any mode. In 640x480 the centre is
  // (320, 240) and size is 120, giving corners (320, 120), (440, 360) and (200, 360).
  const float size = static_cast<float>(height_) / 4;
  D3DTLVERTEX vertices[3] = {};
  const float corners[3][2] = {
      {centerX, centerY - size}, {centerX + size, centerY + size}, {centerX - size, centerY + size}};
  for (int i = 0; i < 3; ++i) {
    vertices[i].sx = corners[i][0];
    vertices[i].sy = corners[i][1];
    vertices[i].sz = 0.5f;
    // The vertices are already in screen coordinates; an rhw of 1 means no perspective.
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
  // Called even when the draw failed, so that the scene is closed before returning. The draw's
  // error is then reported ahead of this one.
  const HRESULT endResult = device_->EndScene();
  if (FAILED(result)) {
    *failure = StepFailure("DrawPrimitive", result);
    return false;
  }
  if (FAILED(endResult)) {
    *failure = StepFailure("EndScene", endResult);
    return false;
  }
  // DDFLIP_WAIT retries while the hardware is still busy with an earlier flip, rather than
  // returning that as an error.
  result = primary_->Flip(nullptr, DDFLIP_WAIT);
  if (result == DDERR_SURFACELOST) {
    // The player switched away and back: the surfaces lost their memory.
    // Restoring them is enough, as the next frame is drawn whole; this one
    // was not shown.
    result = directDraw_->RestoreAllSurfaces();
    if (FAILED(result)) {
      *failure = StepFailure("RestoreAllSurfaces", result);
      return false;
    }
    return true;
  }
  if (FAILED(result)) {
    *failure = StepFailure("Flip", result);
    return false;
  }
  *presented = true;
  return true;
}

bool GameDisplay::ReadScreen(FrameImage* image, std::string* failure) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  // Lock fills desc with the pixel pointer, pitch and bit masks; the pointer is good until Unlock,
  // so the conversion happens in between.
  HRESULT result = primary_->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (FAILED(result)) {
    *failure = StepFailure("Lock (primary surface)", result);
    return false;
  }
  const bool read = ReadLockedSurface(desc, image);
  // Unlocked before the result is looked at, so an unknown pixel format does not leave the primary
  // surface locked.
  primary_->Unlock(nullptr);
  if (!read) {
    *failure = "the screen's pixel format is not one of 16, 24 or 32-bit RGB";
    return false;
  }
  return true;
}
