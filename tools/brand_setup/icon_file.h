// A Windows icon file (.ico), read within its bounds, and the resources a
// program carries it as: one RT_ICON a picture and the RT_GROUP_ICON that
// lists them.
#ifndef TOOLS_BRAND_SETUP_ICON_FILE_H_
#define TOOLS_BRAND_SETUP_ICON_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brand_setup {

// A larger file is no icon a team drew: four sizes of 32 bits, uncompressed,
// are under 300 KiB.
constexpr size_t kMaxIconFileBytes = 4 * 1024 * 1024;
constexpr size_t kMaxIconImages = 32;

struct IconImage {
  int width = 0;   // 1 to 256
  int height = 0;  // 1 to 256
  uint8_t colorCount = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  std::vector<uint8_t> bytes;  // a PNG file or a DIB (header, colours, masks)
};

// Reads icon file [begin, end). False with a short reason (for the team,
// naming what is wrong) for a file that is no icon, a damaged one, or one
// without a picture of each size Windows draws a program's icon at: 16, 32
// and 48 pixels and 256 for the largest views.
bool ReadIconFile(const uint8_t* begin, const uint8_t* end, std::vector<IconImage>* images, std::string* reason);

// The RT_GROUP_ICON resource of `images`, whose RT_ICON resources are
// numbered from `firstId` in their order.
std::vector<uint8_t> GroupIconResource(const std::vector<IconImage>& images, uint16_t firstId);

}  // namespace brand_setup

#endif  // TOOLS_BRAND_SETUP_ICON_FILE_H_
