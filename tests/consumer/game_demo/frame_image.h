// A frame as the player saw it: read from a locked surface through the
// surface's own bit masks, and written out as a 24-bit BMP.
#ifndef GAME_DEMO_FRAME_IMAGE_H_
#define GAME_DEMO_FRAME_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue per pixel; rows top to bottom

  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Converts the pixels of a locked surface (`desc` as Lock filled it) into
// *image. Only RGB formats of 16, 24 or 32 bits are understood; false for
// any other (a palettised mode, say), *image untouched.
bool ReadLockedSurface(const DDSURFACEDESC2& desc, FrameImage* image);

// "#RRGGBB" of one pixel.
std::string PixelText(const FrameImage& image, int x, int y);

// Writes `image` as a 24-bit BMP to `path`. The bytes go into a file this
// program creates under a name of its own beside `path`, which is then moved
// over `path`: whatever `path` was before (a link included) is replaced, never
// written through, and an interrupted run leaves no torn picture there. The
// platform's error when anything fails; nothing is left behind then.
HRESULT WriteBmpFile(const std::string& path, const FrameImage& image);

#endif  // GAME_DEMO_FRAME_IMAGE_H_
