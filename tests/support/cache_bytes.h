// d3dx.dat as the tests see it: the layout written out here on its own, not
// taken from the product's definition of it, so that a test holds the
// product to the layout instead of to itself; and reading and writing the
// words of a file held in memory, bounds-checked so that a test that reads
// or writes out of place fails instead of corrupting memory.
#ifndef TESTS_SUPPORT_CACHE_BYTES_H_
#define TESTS_SUPPORT_CACHE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cache_bytes {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSignature[8] = {0x44, 0x33, 0x44, 0x58, 0x0D, 0x0A, 0x1A, 0x0A};
// The header: signature, then the root chunk, whose payload is the used end
// and three reserved words.
constexpr uint32_t kRoot = 8;
constexpr uint32_t kRootTagAt = 8;
constexpr uint32_t kRootFirstChildAt = 12;
constexpr uint32_t kRootPayloadLengthAt = 20;
constexpr uint32_t kUsedEndAt = 24;
constexpr uint32_t kHeaderSize = 40;
// A chunk's header fields, from the chunk; its payload follows them.
constexpr uint32_t kTagAt = 0;
constexpr uint32_t kFirstChildAt = 4;
constexpr uint32_t kNextSiblingAt = 8;
constexpr uint32_t kPayloadLengthAt = 12;
constexpr uint32_t kChunkHeaderSize = 16;

// The u32 at `at`; throws std::out_of_range when it crosses the end.
uint32_t Word(const Bytes& file, uint32_t at);
void PutWord(Bytes* file, uint32_t at, uint32_t value);

// A file of `size` zero bytes with a valid header and the given used end.
Bytes EmptyCache(size_t size, uint32_t usedEnd);

// Writes a chunk header as given, checked by nothing: fixtures forge damage.
void PutChunk(Bytes* file, uint32_t at, uint32_t tag, uint32_t firstChild, uint32_t nextSibling,
              uint32_t payloadLength);

struct Chunk {
  uint32_t tag;
  uint32_t firstChild;
  uint32_t nextSibling;
  Bytes payload;
};
// The chunk at `at`; throws std::out_of_range when it crosses the end.
Chunk ChunkAt(const Bytes& file, uint32_t at);

// The children of `parent` as the links run, newest first; at most 1000,
// so that a walk over forged links ends.
std::vector<uint32_t> ChildrenOf(const Bytes& file, uint32_t parent);
std::vector<uint32_t> TagsOf(const Bytes& file, const std::vector<uint32_t>& chunks);

// Appends a chunk at the used end and links it in front of `parent`'s
// children, as the layer or another program sharing the file would; the
// file grows in whole pages when needed. Returns the chunk's offset.
uint32_t AppendLinked(Bytes* file, uint32_t parent, uint32_t tag, const Bytes& payload);

}  // namespace cache_bytes

#endif  // TESTS_SUPPORT_CACHE_BYTES_H_
