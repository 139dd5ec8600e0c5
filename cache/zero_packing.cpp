/*
 * Shrinks a byte block by dropping its zero bytes, and restores it, in groups of eight. The packer
 * reserves a flag byte, appends the group's non-zero bytes, then goes back to fill in the flags.
 * The unpacker reads the flags first and takes a quick path for whole groups, leaving a short last
 * group or a source that runs out to a loop that checks every byte. No state is kept between
 * calls.
 */
#include "zero_packing.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kGroupSize = 8;

// True when the eight bytes at `p` are all zero. The capability blocks are
// mostly zero, so whole zero groups are the common case on both sides.
bool IsZeroGroup(const uint8_t* p) {
  // Copying avoids an unaligned load, and byte order does not matter to a test for zero.
  uint64_t word;
  std::memcpy(&word, p, sizeof(word));
  return word == 0;
}

}  // namespace

HRESULT PackZeroSuppressed(void* destination, DWORD capacity, DWORD* packedLength,
                           const void* source, DWORD sourceLength) {
  if (source == nullptr) return E_INVALIDARG;
  const uint8_t* src = static_cast<const uint8_t*>(source);
  uint8_t* dst = static_cast<uint8_t*>(destination);
  const bool bounded = capacity != kUnboundedCapacity;
  DWORD produced = 0;

  for (DWORD groupStart = 0; groupStart < sourceLength; groupStart += kGroupSize) {
    if (bounded && produced >= capacity) return E_FAIL;
    const DWORD flagAt = produced++;
    const DWORD remaining = sourceLength - groupStart;
    const DWORD groupLength = remaining < kGroupSize ? remaining : kGroupSize;
    // The length test comes first because IsZeroGroup reads eight bytes, which would overrun a
    // short last group. A short group of zeros gets the same single 0 flag from the loop below.
    if (groupLength == kGroupSize && IsZeroGroup(src + groupStart)) {
      if (dst != nullptr) dst[flagAt] = 0;
      continue;
    }
    // The flag byte is written first so that a failure leaves it zero.
    if (dst != nullptr) dst[flagAt] = 0;
    uint8_t flags = 0;
    for (DWORD i = 0; i < groupLength; ++i) {
      const uint8_t byte = src[groupStart + i];
      if (byte == 0) continue;
      if (bounded && produced >= capacity) return E_FAIL;
      if (dst != nullptr) dst[produced] = byte;
      ++produced;
      // Source bytes 0, 3, 0, 7 and four zeros set bits 1 and 3, giving 0x0A, 3, 7.
      flags = static_cast<uint8_t>(flags | (1u << i));
    }
    if (dst != nullptr) dst[flagAt] = flags;
  }
  if (packedLength != nullptr) *packedLength = produced;
  return S_OK;
}

HRESULT UnpackZeroSuppressed(void* destination, DWORD length, const void* source,
                             DWORD sourceLength, DWORD* consumed) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  uint8_t* dst = static_cast<uint8_t*>(destination);
  const uint8_t* src = static_cast<const uint8_t*>(source);
  DWORD produced = 0;
  DWORD read = 0;

  while (produced < length) {
    if (read >= sourceLength) return E_FAIL;
    const uint8_t flags = src[read++];
    const DWORD remaining = length - produced;
    if (remaining >= kGroupSize) {
      if (flags == 0) {
        std::memset(dst + produced, 0, kGroupSize);
        produced += kGroupSize;
        continue;
      }
      // A whole group whose bytes are all present needs no check per byte.
      if (sourceLength - read >= static_cast<DWORD>(__builtin_popcount(flags))) {
        for (unsigned bit = 0; bit < kGroupSize; ++bit) {
          const bool present = (flags >> bit) & 1u;
          dst[produced + bit] = present ? src[read] : 0;
          read += present ? 1 : 0;
        }
        produced += kGroupSize;
        continue;
      }
    }
    // Stopping at length leaves later flag bits unused: flags 0xFF with three bytes wanted read
    // three data bytes, not eight.
    for (unsigned bit = 0; bit < kGroupSize && produced < length; ++bit) {
      if ((flags & (1u << bit)) == 0) {
        dst[produced++] = 0;
        continue;
      }
      if (read >= sourceLength) return E_FAIL;
      dst[produced++] = src[read++];
    }
  }
  if (consumed != nullptr) *consumed = read;
  return S_OK;
}
