// The byte layout of d3dx.dat, in one place: the signature, where the
// header's and every chunk header's fields sit, and a reader of chunk
// headers that checks its bounds against the end of the bytes it is given.
//
// Every integer is a u32, little-endian (cache/coding.h); offsets are from
// the start of the file.
//   0  signature  44 33 44 58 0D 0A 1A 0A
//   8  root chunk: tag 0, first child, next sibling 0, payload length 16,
//      payload = used end, then three reserved words
//   40 chunks back to back: tag, first child, next sibling, payload length,
//      payload; then zero bytes up to a multiple of 4096.
// A chunk is named by its offset (0 = none).
#ifndef CACHE_CACHE_FORMAT_H_
#define CACHE_CACHE_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "cache/coding.h"

namespace cache_format {

constexpr size_t kSignatureSize = 8;
constexpr uint8_t kSignature[kSignatureSize] = {0x44, 0x33, 0x44, 0x58, 0x0D, 0x0A, 0x1A, 0x0A};

// Chunk header fields, relative to the chunk; the payload follows them.
constexpr uint32_t kTagAt = 0;
constexpr uint32_t kFirstChildAt = 4;
constexpr uint32_t kNextSiblingAt = 8;
constexpr uint32_t kPayloadLengthAt = 12;
constexpr uint32_t kChunkHeaderSize = 16;

// The root chunk right after the signature; its payload ends the header.
constexpr uint32_t kRootChunk = kSignatureSize;
constexpr uint32_t kRootPayloadLength = 16;
constexpr uint32_t kHeaderSize = kRootChunk + kChunkHeaderSize + kRootPayloadLength;

// Header fields, as absolute offsets: the root chunk's header, then its payload.
constexpr uint32_t kRootTagAt = kRootChunk + kTagAt;
constexpr uint32_t kRootFirstChildAt = kRootChunk + kFirstChildAt;
constexpr uint32_t kRootNextSiblingAt = kRootChunk + kNextSiblingAt;
constexpr uint32_t kRootPayloadLengthAt = kRootChunk + kPayloadLengthAt;
constexpr uint32_t kUsedEndAt = kRootChunk + kChunkHeaderSize;
constexpr uint32_t kReservedAt = kUsedEndAt + 4;
constexpr uint32_t kReservedWords = 3;

// The file grows, and is mapped, in whole pages.
constexpr uint32_t kPageSize = 4096;

static_assert(kHeaderSize == 40, "chunks start at byte 40");
static_assert(kUsedEndAt == 24, "the used end is the root's first payload word");
static_assert(kReservedAt + 4 * kReservedWords == kHeaderSize, "the reserved words end the header");

struct ChunkHeader {
  uint32_t tag = 0;
  uint32_t firstChild = 0;
  uint32_t nextSibling = 0;
  uint32_t payloadLength = 0;
};

// Reads the chunk header at offset `chunk` of the bytes [begin, end) into
// *header when all 16 bytes lie before `end`. Returns false, leaving *header
// alone, otherwise. The payload length is not checked against `end`.
inline bool ReadChunkHeader(const uint8_t* begin, const uint8_t* end, uint32_t chunk,
                            ChunkHeader* header) {
  if (end < begin || static_cast<size_t>(end - begin) < chunk) return false;
  const uint8_t* cursor = begin + chunk;
  if (end - cursor < static_cast<ptrdiff_t>(kChunkHeaderSize)) return false;
  coding::GetFixed32(&cursor, end, &header->tag);
  coding::GetFixed32(&cursor, end, &header->firstChild);
  coding::GetFixed32(&cursor, end, &header->nextSibling);
  coding::GetFixed32(&cursor, end, &header->payloadLength);
  return true;
}

// Writes `header` into the 16 bytes at `dst`, which the caller has bounded.
inline void EncodeChunkHeader(uint8_t* dst, const ChunkHeader& header) {
  coding::EncodeFixed32(dst + kTagAt, header.tag);
  coding::EncodeFixed32(dst + kFirstChildAt, header.firstChild);
  coding::EncodeFixed32(dst + kNextSiblingAt, header.nextSibling);
  coding::EncodeFixed32(dst + kPayloadLengthAt, header.payloadLength);
}

// True when the bytes [begin, end) start with the signature.
inline bool HasSignature(const uint8_t* begin, const uint8_t* end) {
  if (end < begin || static_cast<size_t>(end - begin) < kSignatureSize) return false;
  for (size_t i = 0; i < kSignatureSize; ++i) {
    if (begin[i] != kSignature[i]) return false;
  }
  return true;
}

}  // namespace cache_format

#endif  // CACHE_CACHE_FORMAT_H_
