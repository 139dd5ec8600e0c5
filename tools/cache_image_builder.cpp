/*
 * Builds cache files in memory for tests, as one growing run of bytes in which chunks refer to
 * each other by offset. Append writes a chunk at the end, Link ties it into its parent's list, and
 * File pads a copy to whole pages. The payload functions compose record contents from packed
 * structures and plain words, and BuildSoftwareCache joins all of this into one sample tree. A
 * chunk must be appended before its offset can be linked or listed in a payload.
 */
#include "tools/cache_image_builder.h"

#include <cstring>

#include "cache/cache_format.h"
#include "cache/coding.h"
#include "cache/zero_packing.h"
#include "base/surface_format_table.h"

namespace cache_view_testing {

namespace {

// The four bytes at `offset`; at() throws when they would cross the end, so
// a test that writes out of place fails instead of corrupting memory.
uint8_t* FourBytesAt(std::vector<uint8_t>& bytes, uint32_t offset) {
  bytes.at(offset + 3);
  return bytes.data() + offset;
}

}  // namespace

CacheImage::CacheImage() : bytes_(cache_format::kHeaderSize, 0) {
  std::memcpy(bytes_.data(), cache_format::kSignature, cache_format::kSignatureSize);
  SetWord(cache_format::kRootPayloadLengthAt, cache_format::kRootPayloadLength);
  SetWord(cache_format::kUsedEndAt, cache_format::kHeaderSize);
}

uint32_t CacheImage::Append(const std::string& tag, const std::vector<uint8_t>& payload) {
  // The end is taken before the bytes grow, so it is the new chunk's offset. Offsets stay valid
  // when the vector reallocates, which pointers into it would not.
  const uint32_t offset = UsedEnd();
  cache_format::ChunkHeader header;
  header.tag = coding::MakeTag(tag.c_str());
  header.payloadLength = static_cast<uint32_t>(payload.size());
  bytes_.resize(bytes_.size() + cache_format::kChunkHeaderSize);
  cache_format::EncodeChunkHeader(bytes_.data() + offset, header);
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  // The header's used end follows the vector's size, so a value a test wrote there by hand is lost
  // at the next append.
  SetWord(cache_format::kUsedEndAt, UsedEnd());
  return offset;
}

void CacheImage::Link(uint32_t parent, uint32_t child) {
  // The child must take over the old first child before the parent's word is overwritten; in the
  // other order it would become its own sibling. Linking a chunk that is already first would do
  // the same. Adding A and then B gives the list B, A.
  SetWord(child + cache_format::kNextSiblingAt, Word(parent + cache_format::kFirstChildAt));
  SetWord(parent + cache_format::kFirstChildAt, child);
}

uint32_t CacheImage::AddChild(uint32_t parent, const std::string& tag,
                              const std::vector<uint8_t>& payload) {
  const uint32_t child = Append(tag, payload);
  Link(parent, child);
  return child;
}

uint32_t CacheImage::Word(uint32_t offset) const {
  bytes_.at(offset + 3);
  return coding::DecodeFixed32(bytes_.data() + offset);
}

void CacheImage::SetWord(uint32_t offset, uint32_t value) {
  coding::EncodeFixed32(FourBytesAt(bytes_, offset), value);
}

std::vector<uint8_t> CacheImage::File() const {
  std::vector<uint8_t> file = bytes_;
  const size_t page = cache_format::kPageSize;
  // Rounds up to whole pages: with 4096-byte pages, 40 bytes become 4096, and 4096 stay 4096. Only
  // the copy is padded, so appending can go on afterwards.
  file.resize((file.size() + page - 1) / page * page, 0);
  return file;
}

std::vector<uint8_t> WordBytes(uint32_t value) {
  std::vector<uint8_t> bytes(4);
  coding::EncodeFixed32(bytes.data(), value);
  return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& block) {
  DWORD length = 0;
  // The first call has no output buffer and serves to learn the packed length; the second fills a
  // vector of exactly that size.
  PackZeroSuppressed(nullptr, kUnboundedCapacity, &length, block.data(),
                     static_cast<DWORD>(block.size()));
  std::vector<uint8_t> packed(length);
  PackZeroSuppressed(packed.data(), kUnboundedCapacity, &length, block.data(),
                     static_cast<DWORD>(block.size()));
  return packed;
}

std::vector<uint8_t> StructBytes(uint32_t size, const std::map<uint32_t, uint32_t>& words) {
  std::vector<uint8_t> bytes(size, 0);
  // A word that would cross the structure's end throws, so a mistyped offset fails the test.
  for (const auto& [offset, value] : words) coding::EncodeFixed32(FourBytesAt(bytes, offset), value);
  return bytes;
}

std::vector<uint8_t> CapsPayload(const std::map<uint32_t, uint32_t>& words, uint32_t name) {
  std::map<uint32_t, uint32_t> caps = words;
  // emplace leaves an entry that is already there, so a test can pass its own word at offset 0 to
  // store another size.
  caps.emplace(0, 380);
  return Concat(Packed(StructBytes(380, caps)), WordBytes(name));
}

std::vector<uint8_t> DevicePayload(const std::map<uint32_t, uint32_t>& words, uint32_t name,
                                   const std::vector<uint32_t>& formats) {
  std::vector<uint8_t> payload = Concat(Packed(StructBytes(236, words)), WordBytes(name));
  // The references follow as plain words, outside the packed structure and in the order given.
  for (uint32_t reference : formats) payload = Concat(payload, WordBytes(reference));
  return payload;
}

std::vector<uint8_t> FormatPayload(int32_t code, uint32_t flags) {
  std::vector<uint8_t> pixelFormat(32, 0);
  // The code must be one the table has, because the entry found is used without a test.
  std::memcpy(pixelFormat.data(), &FindSurfaceFormatByCode(code)->pixelFormat, 32);
  return FormatPayload(code, flags, pixelFormat);
}

std::vector<uint8_t> FormatPayload(int32_t code, uint32_t flags, const std::vector<uint8_t>& pixelFormat) {
  return Concat(Concat(WordBytes(static_cast<uint32_t>(code)), WordBytes(flags)), Packed(pixelFormat));
}

SoftwareCache BuildSoftwareCache() {
  SoftwareCache cache;
  CacheImage& image = cache.image;
  cache.version = image.AddChild(kRoot, "VER", WordBytes(0x07000000u));
  cache.software = image.AddChild(cache.version, "SW", {});
  cache.caps = image.AddChild(cache.software, "2D", CapsPayload({{4, 0x1}, {64, 0x200}}));
  // The formats come before the devices, whose payloads hold the format chunks' offsets.
  cache.formats = image.AddChild(cache.version, "FMTS", {});
  cache.formatZ16 = image.AddChild(cache.formats, "FMT", FormatPayload(FORMAT_Z16, 0x01));
  cache.formatR5G6B5 = image.AddChild(cache.formats, "FMT", FormatPayload(FORMAT_R5G6B5, 0x24));
  cache.rgbDevice = image.Append(
      "3D", DevicePayload({{0, 0x12}, {8, 0x40}}, 0, {cache.formatZ16, cache.formatR5G6B5}));
  // Each link goes in front, so the software chunk's list ends up as 3DRF, 3D, 2D, the reverse of
  // the order built.
  image.Link(cache.software, cache.rgbDevice);
  cache.refDevice = image.Append("3DRF", DevicePayload({{0, 0x12}}, 0, {cache.formatR5G6B5}));
  image.Link(cache.software, cache.refDevice);
  return cache;
}

}  // namespace cache_view_testing
