// Builds capability cache files byte by byte for the viewer's tests:
// chunks appended and linked the way the layer's writer does it, record
// payloads in their stored form, and a standard software cache to damage.
#ifndef TOOLS_CACHE_IMAGE_BUILDER_H_
#define TOOLS_CACHE_IMAGE_BUILDER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cache/cache_format.h"

namespace cache_view_testing {

constexpr uint32_t kRoot = cache_format::kRootChunk;

class CacheImage {
 public:
  // The 40-byte header of an empty file: used end 40, no chunks.
  CacheImage();

  // Appends a chunk at the used end, unlinked; returns its offset.
  uint32_t Append(const std::string& tag, const std::vector<uint8_t>& payload);
  // Links `child` in front of the children of `parent`.
  void Link(uint32_t parent, uint32_t child);
  uint32_t AddChild(uint32_t parent, const std::string& tag, const std::vector<uint8_t>& payload);

  uint32_t Word(uint32_t offset) const;
  void SetWord(uint32_t offset, uint32_t value);
  void SetByte(uint32_t offset, uint8_t value) { bytes_.at(offset) = value; }
  uint32_t UsedEnd() const { return static_cast<uint32_t>(bytes_.size()); }

  // The file as the layer keeps it: zero bytes up to a multiple of 4096.
  std::vector<uint8_t> File() const;
  // Only the bytes up to the used end.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> WordBytes(uint32_t value);
std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second);
// The zero-suppressed form of a block.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& block);

// A structure of `size` bytes with the given words (byte offset -> value).
std::vector<uint8_t> StructBytes(uint32_t size, const std::map<uint32_t, uint32_t>& words);

// 2D: a DDCAPS with size field 380 and `words`, then the name reference.
std::vector<uint8_t> CapsPayload(const std::map<uint32_t, uint32_t>& words, uint32_t name = 0);
// 3D and its kin: a D3DDEVICEDESC7, the name reference, the format references.
std::vector<uint8_t> DevicePayload(const std::map<uint32_t, uint32_t>& words, uint32_t name,
                                   const std::vector<uint32_t>& formats);
// FMT: code, flags and the table's pixel format for `code`.
std::vector<uint8_t> FormatPayload(int32_t code, uint32_t flags);
// FMT with the 32 pixel format bytes given.
std::vector<uint8_t> FormatPayload(int32_t code, uint32_t flags, const std::vector<uint8_t>& pixelFormat);

// Offsets of the chunks of the standard software cache.
struct SoftwareCache {
  CacheImage image;
  uint32_t version = 0;
  uint32_t software = 0;
  uint32_t caps = 0;
  uint32_t formats = 0;
  uint32_t formatZ16 = 0;
  uint32_t formatR5G6B5 = 0;
  uint32_t rgbDevice = 0;
  uint32_t refDevice = 0;
};

// VER -> { SW -> { 3DRF, 3D, 2D }, FMTS -> { FMT R5G6B5, FMT Z16 } }, built
// in the order the layer writes it. 3D lists Z16 and R5G6B5; 3DRF lists
// R5G6B5 too, so that FMT is shared.
SoftwareCache BuildSoftwareCache();

}  // namespace cache_view_testing

#endif  // TOOLS_CACHE_IMAGE_BUILDER_H_
