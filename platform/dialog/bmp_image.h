// Reads the uncompressed Windows bitmaps our resource scripts name, so the
// terminal can show a picture control.
#ifndef PLATFORM_DIALOG_BMP_IMAGE_H_
#define PLATFORM_DIALOG_BMP_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dlghost {

struct Rgb {
  uint8_t red, green, blue;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows top to bottom

  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes a .bmp file (file header, BITMAPINFOHEADER or later, 1, 4, 8 or 24
// bits per pixel, uncompressed). False for anything else or a damaged file.
bool DecodeBmp(const unsigned char* bytes, size_t size, Image* image);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_BMP_IMAGE_H_
