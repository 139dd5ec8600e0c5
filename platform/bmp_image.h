// Reads uncompressed Windows bitmap files: the pictures our resource scripts
// name, for the Linux dialog host, and a game team's logo beside setup.exe,
// which may be anything. Every field is read through a bounds check against
// the end of the bytes, before it is read.
#ifndef PLATFORM_BMP_IMAGE_H_
#define PLATFORM_BMP_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmp {

struct Rgb {
  uint8_t red, green, blue;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows top to bottom

  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The side a resource picture of ours may have; a team's logo has its own,
// smaller, limit.
constexpr int kMaxResourceSide = 4096;

// Decodes a .bmp file in [bytes, end): the file header, a BITMAPINFOHEADER
// or one of its longer forms, 1, 4, 8, 24 or 32 bits per pixel,
// uncompressed (BI_RGB; at 32 bits also BI_BITFIELDS with the masks of
// BI_RGB's own layout, the form some programs save), rows bottom-up or
// top-down, each side 1 to `maxSide` pixels. At 32 bits the fourth byte is
// not drawn, as Windows draws BI_RGB. False for anything else, *reason then
// a short phrase and *image unchanged.
bool DecodeBmp(const unsigned char* bytes, const unsigned char* end, int maxSide, Image* image,
               const char** reason);

}  // namespace bmp

#endif  // PLATFORM_BMP_IMAGE_H_
