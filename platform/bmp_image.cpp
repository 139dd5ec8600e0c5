/*
 * Turns the bytes of a bitmap file into RGB pixels, top row first. DecodeBmp wraps the bytes in a
 * bounds-checked reader, takes the header fields through it, refuses the forms it does not handle,
 * then loads the palette, checks that all the rows fit, and unpacks them. The order matters, as
 * the size arithmetic relies on the limits set by the earlier checks. The pixels are built in a
 * local vector and handed over after the last one is decoded, so a refusal at any point leaves the
 * caller's image alone.
 */
#include "platform/bmp_image.h"

#include <utility>

namespace bmp {
namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// The bytes of the file, each read checked against their end.
class Bytes {
 public:
  // An end at or before the beginning counts as an empty file, so that the subtraction never gives
  // a huge size.
  Bytes(const unsigned char* begin, const unsigned char* end)
      : begin_(begin), size_(end > begin ? static_cast<size_t>(end - begin) : 0) {}

  size_t size() const { return size_; }
  // Written as a subtraction because at + count could wrap. With 54 bytes, a run at 50 may hold at
  // most 4, however large count is. A count of 0 passes even at the very end.
  bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
  // Low byte first. On failure *value keeps what it held.
  bool U16(size_t at, uint16_t* value) const {
    if (!Has(at, 2)) return false;
    *value = static_cast<uint16_t>(begin_[at] | begin_[at + 1] << 8);
    return true;
  }
  bool U32(size_t at, uint32_t* value) const {
    if (!Has(at, 4)) return false;
    *value = static_cast<uint32_t>(begin_[at]) | static_cast<uint32_t>(begin_[at + 1]) << 8 |
             static_cast<uint32_t>(begin_[at + 2]) << 16 | static_cast<uint32_t>(begin_[at + 3]) << 24;
    return true;
  }
  // Only after Has(at, count) for the whole run being read.
  const unsigned char* At(size_t at) const { return begin_ + at; }

 private:
  const unsigned char* begin_;
  size_t size_;
};

// Gives false back so that a check can name its reason and leave in one statement.
bool Fail(const char** reason, const char* why) {
  *reason = why;
  return false;
}

}  // namespace

bool DecodeBmp(const unsigned char* begin, const unsigned char* end, int maxSide, Image* image,
               const char** reason) {
  const Bytes bytes(begin, end);
  uint16_t magic = 0, planes = 0, bits = 0;
  uint32_t offset = 0, infoSize = 0, rawWidth = 0, rawHeight = 0, compression = 0, colours = 0;
  if (!bytes.U16(0, &magic) || magic != ('B' | 'M' << 8)) return Fail(reason, "not a Windows bitmap (BMP) file");
  if (!bytes.U32(10, &offset) || !bytes.U32(kFileHeader, &infoSize) ||
      !bytes.U32(kFileHeader + 4, &rawWidth) || !bytes.U32(kFileHeader + 8, &rawHeight) ||
      !bytes.U16(kFileHeader + 12, &planes) || !bytes.U16(kFileHeader + 14, &bits) ||
      !bytes.U32(kFileHeader + 16, &compression) || !bytes.U32(kFileHeader + 32, &colours)) {
    return Fail(reason, "cut short in its header");
  }
  // From here on the whole header is known to lie within the bytes, so kFileHeader + infoSize
  // cannot exceed the size. A file of 50 to 53 bytes has every field read above and still ends
  // here.
  if (infoSize < kInfoHeader || !bytes.Has(kFileHeader, infoSize)) {
    return Fail(reason, "a header of an old or unknown form");
  }
  const int32_t width = static_cast<int32_t>(rawWidth);
  const int32_t signedHeight = static_cast<int32_t>(rawHeight);
  // The most negative height has no positive counterpart: refused as too
  // large before it is negated.
  if (width <= 0 || signedHeight == 0) return Fail(reason, "no width or height");
  if (width > maxSide || signedHeight > maxSide || signedHeight < -maxSide) {
    return Fail(reason, "wider or taller than allowed");
  }
  const bool bottomUp = signedHeight > 0;
  const int height = bottomUp ? signedHeight : -signedHeight;
  if (planes != 1) return Fail(reason, "damaged: more than one plane");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return Fail(reason, "not 1, 4, 8, 24 or 32 bits per pixel");
  }
  if (compression == kBitFields && bits == 32) {
    // The masks follow a plain info header or stand inside a longer one.
    uint32_t red = 0, green = 0, blue = 0;
    if (!bytes.U32(kFileHeader + kInfoHeader, &red) || !bytes.U32(kFileHeader + kInfoHeader + 4, &green) ||
        !bytes.U32(kFileHeader + kInfoHeader + 8, &blue)) {
      return Fail(reason, "cut short in its colour masks");
    }
    // Only the layout of plain 32-bit pixels passes, so the pixel loop needs no masks of its own.
    if (red != 0x00FF0000u || green != 0x0000FF00u || blue != 0x000000FFu) {
      return Fail(reason, "colour masks other than 8 bits each of red, green, blue");
    }
  } else if (compression != kRgb) {
    return Fail(reason, "compressed; save it uncompressed");
  }

  std::vector<Rgb> palette;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    // A count of zero stands for a full palette, 256 entries at 8 bits.
    if (colours == 0) colours = most;
    if (colours > most) return Fail(reason, "damaged: more colours than its bits can name");
    // A plain info header with masks after it never has a palette, so the
    // palette always starts right after the header.
    const size_t start = kFileHeader + infoSize;
    if (!bytes.Has(start, static_cast<size_t>(colours) * 4)) return Fail(reason, "cut short in its colours");
    for (uint32_t i = 0; i < colours; ++i) {
      // An entry is blue, green, red and a fourth byte that is not used.
      const unsigned char* entry = bytes.At(start + 4 * static_cast<size_t>(i));
      palette.push_back(Rgb{entry[2], entry[1], entry[0]});
    }
  }
  // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, which take 3 units or
  // 12 bytes. A width of at least 1 makes this at least 4, so the division below has no zero
  // divisor.
  const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Has(offset, 0) comes before the subtraction, which would wrap for an offset past the end. This
  // one test covers each row pointer below, and it precedes the allocation, so a short file cannot
  // claim a large picture's memory.
  if (offset < kFileHeader + infoSize || !bytes.Has(offset, 0) ||
      (bytes.size() - offset) / rowBytes < static_cast<size_t>(height)) {
    return Fail(reason, "cut short in its pixels");
  }

  std::vector<Rgb> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), Rgb{0, 0, 0});
  const size_t step = bits / 8;
  for (int y = 0; y < height; ++y) {
    const size_t rowAt = offset + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    const unsigned char* row = bytes.At(rowAt);
    for (int x = 0; x < width; ++x) {
      Rgb& pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      if (bits >= 24) {
        const unsigned char* at = row + step * static_cast<size_t>(x);
        pixel = Rgb{at[2], at[1], at[0]};
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
      // both in byte 0.
      const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
      const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
      // A palette may be shorter than the depth allows: with 2 colours at 8 bits, index 2 is
      // refused.
      if (index >= palette.size()) return Fail(reason, "damaged: a pixel names a colour it does not have");
      pixel = palette[index];
    }
  }
  image->width = width;
  image->height = height;
  image->pixels = std::move(pixels);
  return true;
}

}  // namespace bmp
