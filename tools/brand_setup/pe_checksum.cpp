/*
 * Finds the checksum field of a PE file and computes the value that belongs in it. PeChecksum
 * takes the offset PeChecksumOffset found, and neither changes the bytes.
 */
#include "tools/brand_setup/pe_checksum.h"

namespace brand_setup {
namespace {

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

bool PeChecksumOffset(const std::vector<uint8_t>& bytes, size_t* offset) {
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const size_t header = Dword(bytes, 0x3C);
  // The signature, the file header (20 bytes), then the optional header,
  // whose checksum is at 64 in both of its forms.
  constexpr size_t kChecksumInOptional = 64;
  // The first test keeps the subtraction from wrapping; 92 bytes must follow the start of the
  // header.
  if (header > bytes.size() || bytes.size() - header < 4 + 20 + kChecksumInOptional + 4) return false;
  if (Dword(bytes, header) != 0x00004550) return false;
  *offset = header + 4 + 20 + kChecksumInOptional;
  return true;
}

uint32_t PeChecksum(const std::vector<uint8_t>& bytes, size_t offset) {
  const auto byte = [&bytes, offset](size_t at) -> uint32_t {
    // The byte after an odd length counts as zero too.
    return at >= bytes.size() || (at >= offset && at - offset < 4) ? 0 : bytes[at];
  };
  uint32_t sum = 0;
  for (size_t at = 0; at < bytes.size(); at += 2) {
    sum += byte(at) | (byte(at + 1) << 8);
    // 0xFFFF + 2 gives 0x10001, which folds to 2, so the sum stays within 16 bits.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum + static_cast<uint32_t>(bytes.size());
}

}  // namespace brand_setup
