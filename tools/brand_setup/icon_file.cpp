/*
 * Checks an icon file's bytes and copies out its pictures, then lays out the group resource that
 * lists them. ReadIconFile goes from the directory to the entries to the pictures, testing each
 * length before it reads there, and PictureMatches compares a copied picture with its entry.
 * GroupIconResource takes the pictures in the file's order, which also decides their resource
 * numbers.
 */
#include "tools/brand_setup/icon_file.h"

#include <cstring>

#include "tools/brand_setup/byte_writer.h"

namespace brand_setup {
namespace {

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
const int kRequiredSides[] = {16, 32, 48, 256};

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Dword(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// Whether the picture's own header agrees with its entry: a PNG file, or a
// DIB whose width is the entry's and whose height is twice it (the colours
// and the mask).
bool PictureMatches(const IconImage& image, std::string* reason) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<uint8_t>& bytes = image.bytes;
  // A PNG is accepted by its signature here, before the bitmap test below, which its first four
  // bytes would fail.
  if (bytes.size() >= sizeof(kPng) && std::memcmp(bytes.data(), kPng, sizeof(kPng)) == 0) return true;
  const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
  // The length is tested first because Dword reads four bytes without a check; 40 is the size a
  // BITMAPINFOHEADER states for itself.
  if (bytes.size() < 40 || Dword(bytes.data()) != 40) {
    *reason = "its " + size + " picture is neither a PNG nor a bitmap";
    return false;
  }
  const uint32_t width = Dword(bytes.data() + 4);
  const uint32_t height = Dword(bytes.data() + 8);
  // An entry of 32 x 32 needs a width of 32 and a height of 64. The negative height of a top-down
  // bitmap reads as a huge unsigned number and is refused.
  if (width != static_cast<uint32_t>(image.width) || height != 2 * static_cast<uint32_t>(image.height)) {
    *reason = "its " + size + " picture's bitmap is of another size";
    return false;
  }
  return true;
}

}  // namespace

bool ReadIconFile(const uint8_t* begin, const uint8_t* end, std::vector<IconImage>* images, std::string* reason) {
  const size_t size = static_cast<size_t>(end - begin);
  if (size > kMaxIconFileBytes) {
    *reason = "larger than 4 MiB";
    return false;
  }
  if (size < kDirectoryBytes || Word(begin) != 0 || Word(begin + 2) != 1) {
    *reason = "not an icon file (.ico)";
    return false;
  }
  const size_t count = Word(begin + 4);
  if (count == 0 || count > kMaxIconImages) {
    *reason = count == 0 ? "an icon file without a picture" : "more than 32 pictures";
    return false;
  }
  // The size is at least 6 by now, so the subtraction cannot wrap. Four pictures need 64 bytes
  // after the first 6.
  if (count * kEntryBytes > size - kDirectoryBytes) {
    *reason = "cut short in its list of pictures";
    return false;
  }
  // Pictures gather here, so a failure at any later step leaves the caller's list as it was.
  std::vector<IconImage> read;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = begin + kDirectoryBytes + i * kEntryBytes;
    IconImage image;
    // A side is stored in one byte, so 256 is written as 0.
    image.width = entry[0] == 0 ? 256 : entry[0];
    image.height = entry[1] == 0 ? 256 : entry[1];
    image.colorCount = entry[2];
    image.planes = Word(entry + 4);
    image.bitCount = Word(entry + 6);
    const uint32_t bytes = Dword(entry + 8);
    const uint32_t offset = Dword(entry + 12);
    // Testing the offset first keeps size - offset from wrapping, while offset + bytes could
    // overflow 32 bits. In a file of 1000 bytes, offset 900 leaves room for 100.
    if (bytes == 0 || offset > size || bytes > size - offset) {
      *reason = "picture " + std::to_string(i + 1) + " lies outside the file";
      return false;
    }
    image.bytes.assign(begin + offset, begin + offset + bytes);
    if (!PictureMatches(image, reason)) return false;
    read.push_back(std::move(image));
  }
  std::string missing;
  for (int side : kRequiredSides) {
    bool found = false;
    // Both sides must match, so 32 x 16 does not count as 32. Pictures of other sizes are kept all
    // the same.
    for (const IconImage& image : read) found = found || (image.width == side && image.height == side);
    if (!found) missing += (missing.empty() ? "" : ", ") + std::to_string(side) + " x " + std::to_string(side);
  }
  if (!missing.empty()) {
    *reason = "no picture of " + missing + " pixels (Windows shows a program's icon at 16, 32, 48 and 256)";
    return false;
  }
  images->swap(read);
  return true;
}

std::vector<uint8_t> GroupIconResource(const std::vector<IconImage>& images, uint16_t firstId) {
  std::vector<uint8_t> group;
  PutWord(&group, 0);
  PutWord(&group, 1);
  PutWord(&group, static_cast<uint32_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    const IconImage& image = images[i];
    group.push_back(static_cast<uint8_t>(image.width == 256 ? 0 : image.width));
    group.push_back(static_cast<uint8_t>(image.height == 256 ? 0 : image.height));
    group.push_back(image.colorCount);
    group.push_back(0);
    PutWord(&group, image.planes);
    PutWord(&group, image.bitCount);
    PutDword(&group, static_cast<uint32_t>(image.bytes.size()));
    // The picture's 16-bit resource number stands where the file's entry has a 32-bit offset, so
    // an entry takes 14 bytes here, not 16. With a firstId of 1 the third picture is 3; the last
    // number must not pass 65535.
    PutWord(&group, static_cast<uint32_t>(firstId + i));
  }
  return group;
}

}  // namespace brand_setup
