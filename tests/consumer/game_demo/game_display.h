// The chosen Direct3D device in the chosen full-screen mode: DirectDraw for
// the device's driver, exclusive mode, a flipping primary surface with one
// back buffer in video memory, and the device drawing on the back buffer.
#ifndef GAME_DEMO_GAME_DISPLAY_H_
#define GAME_DEMO_GAME_DISPLAY_H_

#include <string>

#include "enum/d3dx.h"
#include "frame_image.h"
#include "platform/platform.h"

// The triangle's colour and the background's. Both are exact in R5G6B5
// after rounding to 5 and 6 bits, so a 16-bit mode shows them recognisably.
constexpr DWORD kTriangleColor = 0x00FFC000;  // amber
constexpr DWORD kClearColor = 0x00000040;     // dark blue

// "WIDTHxHEIGHTxDEPTH", as setup.cfg and the player name a mode.
std::string ModeText(DWORD width, DWORD height, DWORD bitsPerPixel);

class GameDisplay {
 public:
  GameDisplay() = default;
  GameDisplay(const GameDisplay&) = delete;
  GameDisplay& operator=(const GameDisplay&) = delete;
  // Releases everything; DirectDraw gives the desktop its mode back.
  ~GameDisplay();

  // Takes over references to the DirectDraw and Direct3D objects of the
  // device's driver that someone else made (the layer, which found the
  // device on them); Start then uses them instead of making its own. Either
  // may be null. Call before Start; the display releases them.
  void Adopt(IDirectDraw7* directDraw, IDirect3D7* direct3D);

  // Starts `device` in `mode` on `window`, on the adopted objects or on new
  // ones. On failure *failure says which step failed and with what code;
  // what was started stays until the destructor.
  bool Start(HWND window, const DeviceDescription& device, const VideoMode& mode,
             std::string* failure);

  // Clears, draws the triangle in the centre, and flips it to the screen.
  // *presented is false when the surfaces had been lost (the player switched
  // away): they are restored and the frame is not shown.
  bool PresentFrame(bool* presented, std::string* failure);

  // The frame on the screen now, read by locking the primary surface.
  bool ReadScreen(FrameImage* image, std::string* failure);

  bool displayModeSet() const { return displayModeSet_; }
  bool deviceCreated() const { return device_ != nullptr; }

 private:
  void Release();

  IDirectDraw7* directDraw_ = nullptr;
  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* backBuffer_ = nullptr;  // attached to primary_, not owned apart
  IDirect3D7* direct3D_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  bool displayModeSet_ = false;
  DWORD width_ = 0;
  DWORD height_ = 0;
};

#endif  // GAME_DEMO_GAME_DISPLAY_H_
