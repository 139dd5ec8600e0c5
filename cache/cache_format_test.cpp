// The layout definition against the tests' own account of d3dx.dat, and its
// chunk-header reader at the edges of the bytes it is given.
#include "cache/cache_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/support/cache_bytes.h"

namespace {

using cache_bytes::Bytes;

TEST(CacheFormatTest, WritesTheHeaderAndChunksWhereTheFileHasThem) {
  EXPECT_TRUE(std::equal(std::begin(cache_format::kSignature), std::end(cache_format::kSignature),
                         std::begin(cache_bytes::kSignature), std::end(cache_bytes::kSignature)));
  EXPECT_EQ(cache_format::kRootChunk, cache_bytes::kRoot);
  EXPECT_EQ(cache_format::kHeaderSize, cache_bytes::kHeaderSize);
  EXPECT_EQ(cache_format::kRootFirstChildAt, cache_bytes::kRootFirstChildAt);
  EXPECT_EQ(cache_format::kUsedEndAt, cache_bytes::kUsedEndAt);

  Bytes file = cache_bytes::EmptyCache(cache_bytes::kHeaderSize + 16, 56);
  cache_format::ChunkHeader header;
  // The four values differ so that two swapped fields show up below; equal values would let a swap
  // pass.
  header.tag = 0x11111111u;
  header.firstChild = 0x22222222u;
  header.nextSibling = 0x33333333u;
  header.payloadLength = 0x44444444u;
  cache_format::EncodeChunkHeader(file.data() + 40, header);
  // These read the bytes through the tests' own offsets, not ReadChunkHeader, so a mistake shared
  // by encoder and reader cannot cancel out as it would in a round trip.
  EXPECT_EQ(cache_bytes::Word(file, 40 + cache_bytes::kTagAt), header.tag);
  EXPECT_EQ(cache_bytes::Word(file, 40 + cache_bytes::kFirstChildAt), header.firstChild);
  EXPECT_EQ(cache_bytes::Word(file, 40 + cache_bytes::kNextSiblingAt), header.nextSibling);
  EXPECT_EQ(cache_bytes::Word(file, 40 + cache_bytes::kPayloadLengthAt), header.payloadLength);

  cache_format::ChunkHeader read;
  ASSERT_TRUE(cache_format::ReadChunkHeader(file.data(), file.data() + file.size(), 40, &read));
  EXPECT_EQ(read.tag, header.tag);
  EXPECT_EQ(read.firstChild, header.firstChild);
  EXPECT_EQ(read.nextSibling, header.nextSibling);
  EXPECT_EQ(read.payloadLength, header.payloadLength);

  // The root is read like an ordinary chunk, from offset 8. Its payload length is four words of
  // four bytes: the used end and three reserved words.
  ASSERT_TRUE(cache_format::ReadChunkHeader(file.data(), file.data() + file.size(), cache_bytes::kRoot, &read));
  EXPECT_EQ(read.tag, 0u);
  EXPECT_EQ(read.payloadLength, 16u);
}

TEST(CacheFormatTest, ChunkHeaderReaderNeverReadsPastTheEnd) {
  // 64 bytes of which only the first `size` are given to the reader; the
  // rest make an overrun visible to the sanitizers only through the bound.
  Bytes bytes(64, 0xEE);
  // A chunk at 40 needs bytes 40 to 55, so size 56 just fits and 55 leaves only 15. At size 40 the
  // offset itself is in range but no bytes follow, while at 39 it is already past the end. The two
  // huge offsets catch a bound computed in 32 bits: 0xFFFFFFF8 + 16 wraps to 8, which would seem
  // to fit in 56.
  const struct {
    size_t size;
    uint32_t chunk;
    bool fits;
  } cases[] = {
      {16, 0, true},         {15, 0, false},       {56, 40, true},
      {55, 40, false},       {40, 40, false},      {39, 40, false},
      {0, 0, false},         {56, 0xFFFFFFF8u, false}, {56, 0xFFFFFFFFu, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "chunk " << c.chunk << " in " << c.size << " bytes");
    cache_format::ChunkHeader header;
    header.tag = 0x5A5A5A5Au;
    EXPECT_EQ(cache_format::ReadChunkHeader(bytes.data(), bytes.data() + c.size, c.chunk, &header), c.fits);
    // An accepted read yields the 0xEE fill; the preset differs from both that fill and the
    // default 0, so any store by a refused read shows.
    EXPECT_EQ(header.tag, c.fits ? 0xEEEEEEEEu : 0x5A5A5A5Au) << "a refused read leaves the header alone";
  }
}

TEST(CacheFormatTest, SignatureIsCheckedWithinTheBytesGiven) {
  Bytes file = cache_bytes::EmptyCache(cache_bytes::kHeaderSize, 40);
  EXPECT_TRUE(cache_format::HasSignature(file.data(), file.data() + file.size()));
  EXPECT_TRUE(cache_format::HasSignature(file.data(), file.data() + 8));
  EXPECT_FALSE(cache_format::HasSignature(file.data(), file.data() + 7));
  for (size_t i = 0; i < 8; ++i) {
    Bytes damaged = file;
    // Flipping a single bit always changes the byte, for example 0x44 to 0x64, and the fresh copy
    // keeps the other seven correct, so each position must be compared on its own.
    damaged[i] ^= 0x20;
    EXPECT_FALSE(cache_format::HasSignature(damaged.data(), damaged.data() + damaged.size())) << "byte " << i;
  }
}

}  // namespace
