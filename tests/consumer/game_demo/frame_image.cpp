/*
 * Turns a locked DirectDraw RGB surface into packed 8-bit pixels, and turns such an image into a
 * pixel's hex text or a 24-bit BMP file. The colour masks in the surface description decide how
 * each pixel is split, so 16, 24 and 32 bit layouts share one path. ReadLockedSurface reads the
 * surface memory directly, so the lock must last until it returns; the other functions need just
 * the image.
 */
#include "frame_image.h"

#include <cstdio>
#include <cstring>

#include "base/file_replace.h"

namespace {

// Where a colour channel lies in a pixel and how many bits it has.
struct Channel {
  int shift = 0;
  int bits = 0;
  uint32_t mask = 0;

  explicit Channel(uint32_t m) : mask(m) {
    // A zero mask has no set bit to find, so the first loop below would shift past bit 31. Mask
    // 0x07E0 ends with shift 5 and bits 6.
    if (m == 0) return;
    while (((m >> shift) & 1u) == 0) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1u) != 0) ++bits;
  }

  // The channel scaled to 8 bits, rounded: 5 bits of 16 read as 132, not 128,
  // as the display shows them.
  uint8_t Value(uint32_t pixel) const {
    // Without this an absent channel would divide by a maximum of 0.
    if (bits == 0) return 0;
    // Shifting a 32-bit one by 32 is undefined, hence the separate case for a full mask.
    const uint32_t maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Held in 64 bits so that multiplying a wide channel by 255 cannot overflow.
    const uint64_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
  }
};

void PutLittleEndian(std::vector<uint8_t>* bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The BMP file: headers, then rows bottom to top, each padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const FrameImage& image) {
  // Rounds up to a multiple of 4: width 2 gives 6 bytes of pixels, (6 + 3) & ~3 = 8, so two bytes
  // of padding.
  const uint32_t rowSize = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(image.height);
  constexpr uint32_t kHeaderSize = 14 + 40;
  std::vector<uint8_t> bytes;
  bytes.reserve(kHeaderSize + pixelBytes);
  bytes.push_back('B');
  bytes.push_back('M');
  PutLittleEndian(&bytes, kHeaderSize + pixelBytes, 4);
  PutLittleEndian(&bytes, 0, 4);
  PutLittleEndian(&bytes, kHeaderSize, 4);
  PutLittleEndian(&bytes, 40, 4);  // BITMAPINFOHEADER
  PutLittleEndian(&bytes, static_cast<uint32_t>(image.width), 4);
  PutLittleEndian(&bytes, static_cast<uint32_t>(image.height), 4);
  PutLittleEndian(&bytes, 1, 2);   // planes
  PutLittleEndian(&bytes, 24, 2);  // bits per pixel
  PutLittleEndian(&bytes, 0, 4);   // BI_RGB
  PutLittleEndian(&bytes, pixelBytes, 4);
  PutLittleEndian(&bytes, 2835, 4);  // 72 dots per inch
  PutLittleEndian(&bytes, 2835, 4);
  PutLittleEndian(&bytes, 0, 4);
  PutLittleEndian(&bytes, 0, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* pixel = image.At(x, y);
      // BMP stores blue first, while the image holds red first.
      bytes.push_back(pixel[2]);
      bytes.push_back(pixel[1]);
      bytes.push_back(pixel[0]);
    }
    for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < rowSize; ++pad) {
      bytes.push_back(0);
    }
  }
  return bytes;
}

}  // namespace

bool ReadLockedSurface(const DDSURFACEDESC2& desc, FrameImage* image) {
  const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
  const DWORD bitCount = format.dwRGBBitCount;
  // The size limit also keeps the pitch arithmetic small. Comparing as signed rejects a negative
  // pitch along with one too short for a row.
  if ((format.dwFlags & DDPF_RGB) == 0 || (format.dwFlags & DDPF_PALETTEINDEXED8) != 0 ||
      (bitCount != 16 && bitCount != 24 && bitCount != 32) || desc.lpSurface == nullptr ||
      desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > 16384 || desc.dwHeight > 16384 ||
      desc.lPitch < static_cast<LONG>(desc.dwWidth * (bitCount / 8))) {
    return false;
  }
  const Channel red(format.dwRBitMask);
  const Channel green(format.dwGBitMask);
  const Channel blue(format.dwBBitMask);
  const int bytesPerPixel = static_cast<int>(bitCount / 8);
  // Filled locally and moved out at the end, so a rejected surface leaves the caller's image
  // unchanged.
  FrameImage read;
  read.width = static_cast<int>(desc.dwWidth);
  read.height = static_cast<int>(desc.dwHeight);
  read.rgb.resize(static_cast<size_t>(read.width) * read.height * 3);
  const auto* surface = static_cast<const uint8_t*>(desc.lpSurface);
  for (int y = 0; y < read.height; ++y) {
    // Steps by pitch, not width, because rows may have extra bytes after their last pixel.
    const uint8_t* row = surface + static_cast<ptrdiff_t>(y) * desc.lPitch;
    for (int x = 0; x < read.width; ++x) {
      uint32_t pixel = 0;
      // Joins the bytes lowest first, and reads no fourth byte for a 24-bit pixel.
      for (int i = 0; i < bytesPerPixel; ++i) {
        pixel |= static_cast<uint32_t>(row[x * bytesPerPixel + i]) << (8 * i);
      }
      uint8_t* out = &read.rgb[(static_cast<size_t>(y) * read.width + x) * 3];
      out[0] = red.Value(pixel);
      out[1] = green.Value(pixel);
      out[2] = blue.Value(pixel);
    }
  }
  *image = std::move(read);
  return true;
}

std::string PixelText(const FrameImage& image, int x, int y) {
  const uint8_t* pixel = image.At(x, y);
  // Room for '#', six hex digits and the terminating null.
  char text[8];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", pixel[0], pixel[1], pixel[2]);
  return text;
}

HRESULT WriteBmpFile(const std::string& path, const FrameImage& image) {
  const std::vector<uint8_t> bytes = EncodeBmp(image);
  DWORD error = 0;
  if (ReplaceFileContents(path.c_str(), bytes.data(), bytes.size(), &error)) return S_OK;
  // HRESULT_FROM_WIN32(0) is S_OK, so a failure without an error code must become E_FAIL.
  return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}
