/*
 * Unpacks a bitmap of 1, 4, 8 or 24 bits per pixel, at most 4096 pixels a side, into RGB rows with
 * the top row first. The fixed header fields are read once the size is known to cover them; the
 * palette and the rows then get their own size checks. The image holds a picture only when the
 * result is true, since a pixel index past the palette can end the call after the image has been
 * resized.
 */
#include "platform/dialog/bmp_image.h"

namespace dlghost {
namespace {

// Checks nothing itself: the caller must know that four bytes stand at p.
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool DecodeBmp(const unsigned char* bytes, size_t size, Image* image) {
  const size_t kFileHeader = 14;
  // These 54 bytes cover every fixed field read below, the last being the colour count at 46 to
  // 49.
  if (size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const unsigned char* info = bytes + kFileHeader;
  const uint32_t infoSize = Read32(info);
  const int32_t width = static_cast<int32_t>(Read32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Read32(info + 8));
  const uint16_t bits = Read16(info + 14);
  const uint32_t compression = Read32(info + 16);
  uint32_t colours = Read32(info + 32);
  const uint32_t offset = Read32(bytes + 10);
  if (infoSize < 40 || compression != 0 || width <= 0 || width > 4096 || rawHeight == 0 ||
      rawHeight < -4096 || rawHeight > 4096) {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;

  std::vector<Rgb> palette;
  if (bits <= 8) {
    // Zero means a full palette, and a count above what the depth can name is brought down to it:
    // 300 at 8 bits becomes 256.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const size_t paletteStart = kFileHeader + infoSize;
    // The first test keeps the subtraction from wrapping, and dividing the rest by 4 avoids
    // multiplying the count.
    if (paletteStart > size || (size - paletteStart) / 4 < colours) return false;
    for (uint32_t i = 0; i < colours; ++i) {
      const unsigned char* entry = bytes + paletteStart + 4 * i;
      palette.push_back(Rgb{entry[2], entry[1], entry[0]});
    }
  }
  // Rows fill whole 4-byte units: 5 pixels at 4 bits are 20 bits and take 4 bytes.
  const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  if (offset > size || (size - offset) / rowBytes < static_cast<size_t>(height)) return false;

  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, Rgb{0, 0, 0});
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bytes + offset + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      Rgb& pixel = image->pixels[static_cast<size_t>(y) * width + x];
      if (bits == 24) {
        pixel = Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * bits;
      // The first pixel of a byte is in its high bits: at 1 bit, x = 9 reads byte 1 with a shift
      // of 6.
      const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
      if (index >= palette.size()) return false;
      pixel = palette[index];
    }
  }
  return true;
}

}  // namespace dlghost
