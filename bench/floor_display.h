// The sample game's display start and frame, for the start floor benchmark:
// the same platform calls in the same order as the game's GameDisplay, but
// on a DirectDraw object the caller made (and checked) itself, so that a
// verified start creates it once.
#ifndef BENCH_FLOOR_DISPLAY_H_
#define BENCH_FLOOR_DISPLAY_H_

#include <string>

#include "platform/platform.h"

class FloorDisplay {
 public:
  FloorDisplay() = default;
  FloorDisplay(const FloorDisplay&) = delete;
  FloorDisplay& operator=(const FloorDisplay&) = delete;
  // Releases everything; DirectDraw gives the desktop its mode back.
  ~FloorDisplay();

  // Takes over one reference each of `directDraw` and of `direct3D`. A null
  // `direct3D` is asked of `directDraw` where the game asks for it, after
  // the surfaces. On failure *failure says which step failed and how.
  bool Start(HWND window, IDirectDraw7* directDraw, IDirect3D7* direct3D, const GUID& deviceType,
             DWORD width, DWORD height, DWORD bitsPerPixel, std::string* failure);

  // One frame as the game draws it; *presented false when the surfaces had
  // been lost (they are restored, the frame not shown).
  bool PresentFrame(bool* presented, std::string* failure);

 private:
  IDirectDraw7* directDraw_ = nullptr;
  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* backBuffer_ = nullptr;  // attached to primary_, not owned apart
  IDirect3D7* direct3D_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  bool displayModeSet_ = false;
  DWORD width_ = 0;
  DWORD height_ = 0;
};

#endif  // BENCH_FLOOR_DISPLAY_H_
