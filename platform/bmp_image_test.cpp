// The bitmap reader: each depth and row order it takes gives the same
// pixels, and a damaged or unsupported file is refused without a read past
// its end (the inputs are copies of exactly their size, for the sanitizer).
#include "platform/bmp_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 3x2 picture in four colours: a palette's first four entries, or the
// colours themselves at 24 and 32 bits.
const bmp::Rgb kColours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {255, 255, 255}};
// Each number is an index into kColours. No row or column repeats another, so a picture flipped
// either way would not compare equal.
const int kPicture[2][3] = {{1, 2, 3}, {0, 3, 1}};  // top row first

// The defaults describe a plain 24-bit file with its rows bottom-up. The masks are written only
// when compression is 3.
struct Layout {
  int bits = 24;
  bool topDown = false;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
};

// Stores the low 16 bits, low byte first. The casts drop whatever stands above them. The vector
// must already reach to at + 1.
void Put16(std::vector<unsigned char>* out, size_t at, uint32_t value) {
  (*out)[at] = static_cast<unsigned char>(value);
  (*out)[at + 1] = static_cast<unsigned char>(value >> 8);
}
void Put32(std::vector<unsigned char>* out, size_t at, uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

// Builds a file in the order header, masks if they stand apart, palette, rows. Sizes other than
// 3x2 repeat kPicture every three columns and two rows, so a large file needs no picture of its
// own.
std::vector<unsigned char> MakeBmp(const Layout& layout, int width = 3, int height = 2) {
  // The masks start at byte 54 in either form. After a 40-byte header that is 12 bytes of their
  // own, which push the pixels back; in a longer header the place lies inside it and nothing
  // moves.
  const bool bitFields = layout.compression == 3 && layout.infoSize == 40;
  // Room is made for the full palette, though only four entries at most get a colour. At 8 bits
  // that is 256 entries, so the pixels start at 14 + 40 + 1024 = 1078.
  const size_t colours = layout.bits <= 8 ? (size_t{1} << layout.bits) : 0;
  const size_t offset = 14 + layout.infoSize + (bitFields ? 12 : 0) + 4 * colours;
  const size_t rowBytes = ((static_cast<size_t>(width) * layout.bits + 31) / 32) * 4;
  // The zero fill does real work: it leaves the colour count at 0, meaning a full palette, pads
  // the rows, and gives the |= of the packed pixels below clear bits to start from.
  std::vector<unsigned char> out(offset + rowBytes * static_cast<size_t>(height), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(&out, 2, static_cast<uint32_t>(out.size()));
  Put32(&out, 10, static_cast<uint32_t>(offset));
  Put32(&out, 14, layout.infoSize);
  Put32(&out, 18, static_cast<uint32_t>(width));
  // A negative height marks rows stored top first.
  Put32(&out, 22, static_cast<uint32_t>(layout.topDown ? -height : height));
  Put16(&out, 26, 1);
  Put16(&out, 28, static_cast<uint32_t>(layout.bits));
  Put32(&out, 30, layout.compression);
  if (layout.compression == 3) {
    for (int i = 0; i < 3; ++i) Put32(&out, 54 + 4 * static_cast<size_t>(i), layout.masks[i]);
  }
  const size_t palette = 14 + layout.infoSize + (bitFields ? 12 : 0);
  for (size_t i = 0; i < colours && i < 4; ++i) {
    out[palette + 4 * i] = kColours[i].blue;
    out[palette + 4 * i + 1] = kColours[i].green;
    out[palette + 4 * i + 2] = kColours[i].red;
  }
  for (int y = 0; y < height; ++y) {
    const int fileRow = layout.topDown ? y : height - 1 - y;
    unsigned char* row = &out[offset + rowBytes * static_cast<size_t>(fileRow)];
    for (int x = 0; x < width; ++x) {
      const int index = kPicture[y % 2][x % 3];
      if (layout.bits >= 24) {
        unsigned char* pixel = row + (layout.bits / 8) * static_cast<size_t>(x);
        pixel[0] = kColours[index].blue;
        pixel[1] = kColours[index].green;
        pixel[2] = kColours[index].red;
        if (layout.bits == 32) pixel[3] = 0x5A;  // not drawn
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * layout.bits;
      // At 1 bit only the low bit of the index fits, so the top row 1, 2, 3 is stored as 1, 0, 1.
      const int value = index & ((1 << layout.bits) - 1);
      row[bit / 8] |= static_cast<unsigned char>(value << (8 - layout.bits - bit % 8));
    }
  }
  return out;
}

// Pass a reason pointer to see why a file was refused; otherwise the reason goes to a local and is
// dropped.
bool Decode(const std::vector<unsigned char>& file, bmp::Image* image, int maxSide = 1024,
            const char** reason = nullptr) {
  const char* ignored = nullptr;
  // A copy of exactly the file's size, so that a read past it is seen.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[file.size()]);
  // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
  // bytes.
  if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
  return bmp::DecodeBmp(copy.get(), copy.get() + file.size(), maxSide, image,
                        reason != nullptr ? reason : &ignored);
}

TEST(BmpImage, EachDepthAndRowOrderGivesThePicture) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      Layout layout;
      layout.bits = bits;
      layout.topDown = topDown;
      bmp::Image image;
      ASSERT_TRUE(Decode(MakeBmp(layout), &image)) << bits << " bits, top-down " << topDown;
      ASSERT_EQ(image.width, 3);
      ASSERT_EQ(image.height, 2);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
          // Repeats the cut MakeBmp makes at 1 bit. At the other depths the indices 0 to 3 pass
          // through unchanged.
          const int index = kPicture[y][x] & (bits == 1 ? 1 : 3);
          const bmp::Rgb& pixel = image.At(x, y);
          EXPECT_EQ(pixel.red, kColours[index].red) << bits << " " << x << "," << y;
          EXPECT_EQ(pixel.green, kColours[index].green) << bits << " " << x << "," << y;
          EXPECT_EQ(pixel.blue, kColours[index].blue) << bits << " " << x << "," << y;
        }
      }
    }
  }
}

// The three sizes cover both places of the masks: after a 40-byte header, and inside the longer
// ones.
TEST(BmpImage, ThirtyTwoBitsTakesBitFieldsOfItsOwnLayoutOnly) {
  for (uint32_t infoSize : {40u, 108u, 124u}) {
    Layout layout;
    layout.bits = 32;
    layout.compression = 3;
    layout.infoSize = infoSize;
    bmp::Image image;
    EXPECT_TRUE(Decode(MakeBmp(layout), &image)) << infoSize;
    // This pixel is colour 2, whose blue is 255 and red 0, so exchanged channels or pixels read
    // from the wrong offset would show.
    EXPECT_EQ(image.At(1, 0).blue, 255);
    // Red and green change places. Each mask is still 8 bits wide, but the order is not the one
    // the decoder reads, so it must refuse.
    layout.masks[0] = 0x0000FF00u;
    layout.masks[1] = 0x00FF0000u;
    const char* reason = "";
    EXPECT_FALSE(Decode(MakeBmp(layout), &image, 1024, &reason)) << infoSize;
    EXPECT_NE(std::string(reason).find("masks"), std::string::npos);
  }
}

// Even the padding of the last row counts. At 24 bits a row has 9 bytes of pixels in 12, and a
// file of 77 bytes out of 78 is refused although no pixel is missing.
TEST(BmpImage, EveryCutOfAFileIsRefused) {
  for (int bits : {1, 8, 24, 32}) {
    Layout layout;
    layout.bits = bits;
    const std::vector<unsigned char> whole = MakeBmp(layout);
    for (size_t size = 0; size < whole.size(); ++size) {
      bmp::Image image;
      // A marker value: a refused file must leave the image as it was, so 7 has to survive the
      // call.
      image.width = 7;
      EXPECT_FALSE(Decode(std::vector<unsigned char>(whole.begin(), whole.begin() + size), &image))
          << bits << " bits cut at " << size;
      EXPECT_EQ(image.width, 7);
    }
  }
}

// A cut anywhere in the header's fields (one inside a 4-byte field too) is
// a cut header; a file that ends where its header ends, or its masks, lacks
// what comes next.
TEST(BmpImage, AFileCutInItsHeaderOrRightAfterItSaysWhatIsMissing) {
  Layout bitFields;
  bitFields.bits = 32;
  bitFields.compression = 3;
  Layout eight;
  eight.bits = 8;
  // Both ends of the range are tried. Sizes 0 and 1 are left out of the first case because there
  // the magic itself is missing, and 50 to 53 because there the fields are complete but the header
  // is not; each gives another reason. The masks fill bytes 54 to 65, so 65 still lacks one byte
  // and 66 lacks only pixels.
  const struct {
    Layout layout;
    size_t from, to;  // the sizes cut to
    const char* reasonPart;
  } cases[] = {
      {Layout(), 2, 49, "cut short in its header"},  // the last field read is 46 to 49
      {Layout(), 54, 54, "cut short in its pixels"},
      {eight, 54, 54, "cut short in its colours"},
      {bitFields, 54, 65, "cut short in its colour masks"},
      {bitFields, 66, 66, "cut short in its pixels"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> whole = MakeBmp(c.layout);
    for (size_t size = c.from; size <= c.to; ++size) {
      SCOPED_TRACE(::testing::Message() << c.layout.bits << " bits cut to " << size);
      bmp::Image image;
      const char* reason = "";
      EXPECT_FALSE(Decode(std::vector<unsigned char>(whole.begin(), whole.begin() + size), &image, 1024, &reason));
      EXPECT_NE(std::string(reason).find(c.reasonPart), std::string::npos) << reason;
    }
  }
}

// Each case starts from a file the builder lays out in full and changes at most one 32-bit value,
// so the refusal can be traced to that change.
TEST(BmpImage, RefusesWhatItDoesNotTakeWithAReason) {
  struct Case {
    const char* what;
    size_t at;  // the field changed, 0 for none
    // Written as 32 bits even over a 16-bit field, so it also covers the field after it. The two
    // planes case therefore carries 24 in its upper half, to keep the bits per pixel at 28 as they
    // were.
    uint32_t value;
    int width;
    int height;
    int bits;
    const char* reasonPart;
  } cases[] = {
      {"not BM", 0, 'B' | 'A' << 8, 3, 2, 24, "not a Windows bitmap"},
      {"old header", 14, 12, 3, 2, 24, "header"},
      {"header past the end", 14, 0xFFFFFFF0u, 3, 2, 24, "header"},
      {"no width", 18, 0, 3, 2, 24, "no width"},
      {"negative width", 18, static_cast<uint32_t>(-3), 3, 2, 24, "no width"},
      {"no height", 22, 0, 3, 2, 24, "no width"},
      {"most negative height", 22, 0x80000000u, 3, 2, 24, "taller"},
      {"two planes", 26, 2 | 24 << 16, 3, 2, 24, "plane"},
      {"16 bits", 28, 16, 3, 2, 24, "bits per pixel"},
      {"run-length", 30, 1, 3, 2, 8, "compressed"},
      {"bit fields at 24 bits", 30, 3, 3, 2, 24, "compressed"},
      {"PNG inside", 30, 5, 3, 2, 24, "compressed"},
      {"too many colours", 46, 257, 3, 2, 8, "more colours"},
      {"palette too short for a pixel", 46, 2, 3, 2, 8, "names a colour"},
      {"pixels before the header ends", 10, 20, 3, 2, 24, "cut short"},
      {"pixels past the end", 10, 0xFFFFFFFFu, 3, 2, 24, "cut short"},
      {"wider than allowed", 0, 0, 1025, 1, 24, "wider"},
      {"taller than allowed", 0, 0, 1, 1025, 1, "taller"},
      {"taller than allowed top-down", 22, static_cast<uint32_t>(-1025), 1, 1, 1, "taller"},
  };
  for (const Case& c : cases) {
    Layout layout;
    layout.bits = c.bits;
    std::vector<unsigned char> file = MakeBmp(layout, c.width, c.height);
    // Offset 0 is also the place of the magic, so a case without a change is one where both the
    // offset and the value are 0.
    if (c.at != 0 || c.value != 0) Put32(&file, c.at, c.value);
    bmp::Image image;
    const char* reason = "";
    EXPECT_FALSE(Decode(file, &image, 1024, &reason)) << c.what;
    EXPECT_NE(std::string(reason).find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
  }
  // A side equal to the limit is still accepted. One bit per pixel keeps the file small: 1024 rows
  // of 128 bytes.
  Layout largest;
  largest.bits = 1;
  bmp::Image image;
  EXPECT_TRUE(Decode(MakeBmp(largest, 1024, 1024), &image));
  EXPECT_EQ(image.width, 1024);
  // The limit is the caller's: this width passes only because 4096 is given in place of Decode's
  // default of 1024.
  EXPECT_TRUE(Decode(MakeBmp(largest, 4096, 1), &image, bmp::kMaxResourceSide));
}

}  // namespace
