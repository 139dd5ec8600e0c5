// Little-endian encoding of the cache file's integers, in one place.
//
// Every integer of d3dx.dat is an unsigned 32-bit little-endian number. The
// fixed-width helpers work on bytes already known to be in bounds; the
// decoders that take an end pointer check the bounds themselves and are the
// ones to use on payloads of unknown length.
#ifndef CACHE_CODING_H_
#define CACHE_CODING_H_

#include <cstdint>

namespace coding {

inline void EncodeFixed32(uint8_t* dst, uint32_t value) {
  dst[0] = static_cast<uint8_t>(value);
  dst[1] = static_cast<uint8_t>(value >> 8);
  dst[2] = static_cast<uint8_t>(value >> 16);
  dst[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t DecodeFixed32(const uint8_t* src) {
  return static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
         (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[3]) << 24);
}

// Reads a u32 at `*cursor` when four bytes remain before `end`, and moves the
// cursor past it. Returns false, leaving cursor and value alone, otherwise.
inline bool GetFixed32(const uint8_t** cursor, const uint8_t* end, uint32_t* value) {
  if (end - *cursor < 4) return false;
  *value = DecodeFixed32(*cursor);
  *cursor += 4;
  return true;
}

// The tag of a chunk as the file stores it: up to four ASCII characters,
// first character in the lowest byte, padded with zero bytes.
constexpr uint32_t MakeTag(const char* text) {
  uint32_t tag = 0;
  for (int i = 0; i < 4 && text[i] != '\0'; ++i) {
    tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  }
  return tag;
}

}  // namespace coding

#endif  // CACHE_CODING_H_
