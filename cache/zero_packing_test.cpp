// Zero-suppressed packing: the exact packed bytes, round trips, capacities,
// and what the unpacker reads when the packed block is cut short or is
// followed by other data.
#include "cache/zero_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An empty vector may have no storage at all; the functions refuse a null
// block whatever its length, so empty blocks get a real address.
const uint8_t* At(const Bytes& bytes) {
  static const uint8_t kNothing = 0;
  return bytes.empty() ? &kNothing : bytes.data();
}

// ceil(L/8) flag bytes plus one byte per non-zero source byte.
DWORD ExpectedPackedLength(const Bytes& block) {
  DWORD length = static_cast<DWORD>((block.size() + 7) / 8);
  for (uint8_t b : block) length += b != 0 ? 1 : 0;
  return length;
}

Bytes Pack(const Bytes& block) {
  DWORD length = 0;
  EXPECT_EQ(PackZeroSuppressed(nullptr, kUnboundedCapacity, &length, At(block),
                               static_cast<DWORD>(block.size())),
            S_OK);
  Bytes packed(length + 1, 0xCC);  // one spare byte shows a write past the end
  DWORD written = 0;
  EXPECT_EQ(PackZeroSuppressed(packed.data(), kUnboundedCapacity, &written, At(block),
                               static_cast<DWORD>(block.size())),
            S_OK);
  EXPECT_EQ(written, length);
  EXPECT_EQ(packed.back(), 0xCC);
  packed.pop_back();
  return packed;
}

// Unpacks `packed` into `length` bytes; the consumed count goes to *consumed.
HRESULT Unpack(const Bytes& packed, size_t length, Bytes* out, DWORD* consumed) {
  out->assign(length + 1, 0xCC);
  const HRESULT hr = UnpackZeroSuppressed(out->data(), static_cast<DWORD>(length),
                                          At(packed), static_cast<DWORD>(packed.size()),
                                          consumed);
  EXPECT_EQ(out->back(), 0xCC) << "wrote past the length asked for";
  out->pop_back();
  return hr;
}

// A capability block as the cache stores them: 380 bytes, a size word and a
// few dozen scattered non-zero bytes.
Bytes CapabilityBlock() {
  Bytes block(380, 0);
  block[0] = 0x7C;
  block[1] = 0x01;
  for (size_t at = 4; at < block.size(); at += 13) block[at] = static_cast<uint8_t>(at | 1);
  block[379] = 0x80;
  return block;
}

TEST(ZeroPackingTest, PacksToTheExactBytes) {
  const struct {
    const char* name;
    Bytes block;
    Bytes packed;
  } cases[] = {
      {"empty", {}, {}},
      {"example", {0x05, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, {0x01, 0x05, 0x01, 0x20}},
      {"one byte", {0x9A}, {0x01, 0x9A}},
      {"one zero byte", {0x00}, {0x00}},
      {"last bit of a short group", {0, 0, 0, 0, 0, 0, 0x11}, {0x40, 0x11}},
      {"full group", {1, 2, 3, 4, 5, 6, 7, 8}, {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"group of nine", {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE}, {0x80, 0xFF, 0x01, 0xFE}},
      {"zero groups", Bytes(380, 0), Bytes(48, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pack(c.block), c.packed);
  }
}

// Every length across a few groups, sparse and dense, and the realistic
// block: the length is the formula's, and unpacking gives the block back
// having read exactly the packed bytes.
TEST(ZeroPackingTest, RoundTripsAndConsumesExactlyThePackedLength) {
  std::vector<Bytes> blocks = {CapabilityBlock(), Bytes(380, 0), Bytes(380, 0xFF)};
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t stride : {1, 3, 8}) {
      Bytes block(length, 0);
      for (size_t at = 0; at < length; at += stride) block[at] = static_cast<uint8_t>(0xA0 + at);
      blocks.push_back(block);
    }
  }
  for (const Bytes& block : blocks) {
    SCOPED_TRACE(::testing::Message() << "length " << block.size());
    const Bytes packed = Pack(block);
    EXPECT_EQ(packed.size(), ExpectedPackedLength(block));
    Bytes out;
    DWORD consumed = 0xDEAD;
    ASSERT_EQ(Unpack(packed, block.size(), &out, &consumed), S_OK);
    EXPECT_EQ(out, block);
    EXPECT_EQ(consumed, packed.size());
  }
}

TEST(ZeroPackingTest, CapacityBelowThePackedLengthFails) {
  for (const Bytes& block : {CapabilityBlock(), Bytes(380, 0), Bytes{0x05, 0, 0, 0, 0, 0, 0, 0,
                                                                      0x20, 0}}) {
    SCOPED_TRACE(::testing::Message() << "length " << block.size());
    const DWORD packedLength = ExpectedPackedLength(block);
    const DWORD sourceLength = static_cast<DWORD>(block.size());
    Bytes dst(packedLength, 0);
    DWORD length = 0;
    // Exactly enough room is enough, with or without a destination.
    EXPECT_EQ(PackZeroSuppressed(dst.data(), packedLength, &length, block.data(), sourceLength),
              S_OK);
    EXPECT_EQ(length, packedLength);
    EXPECT_EQ(PackZeroSuppressed(nullptr, packedLength, &length, block.data(), sourceLength),
              S_OK);
    // One byte less fails, however the shortfall falls (flag or data byte).
    for (DWORD capacity : {DWORD{0}, packedLength / 2, packedLength - 1}) {
      EXPECT_EQ(PackZeroSuppressed(dst.data(), capacity, nullptr, block.data(), sourceLength),
                E_FAIL)
          << "capacity " << capacity;
      EXPECT_EQ(PackZeroSuppressed(nullptr, capacity, nullptr, block.data(), sourceLength),
                E_FAIL)
          << "counting, capacity " << capacity;
    }
  }
  // Nothing to produce fits into nothing.
  const uint8_t any = 1;
  DWORD length = 0xDEAD;
  EXPECT_EQ(PackZeroSuppressed(nullptr, 0, &length, &any, 0), S_OK);
  EXPECT_EQ(length, 0u);
}

TEST(ZeroPackingTest, PackedBlockCutShortFailsAndKeepsWhatWasProduced) {
  for (const Bytes& block : {CapabilityBlock(), Bytes(380, 0)}) {
    const Bytes packed = Pack(block);
    for (size_t cut = 0; cut < packed.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << "packed bytes given " << cut);
      Bytes out;
      DWORD consumed = 0xDEAD;
      EXPECT_EQ(Unpack(Bytes(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(cut)),
                       block.size(), &out, &consumed),
                E_FAIL);
      EXPECT_EQ(consumed, 0xDEADu) << "no consumed length on failure";
    }
  }
  // The example without its last data byte: the first group is out.
  Bytes out;
  EXPECT_EQ(Unpack({0x01, 0x05, 0x01}, 10, &out, nullptr), E_FAIL);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{0x05, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZeroPackingTest, UnpackStopsAtTheLengthAskedFor) {
  const struct {
    const char* name;
    Bytes source;
    size_t length;
    Bytes expected;
    DWORD consumed;
  } cases[] = {
      {"record data follow", {0x01, 0x05, 0x01, 0x20, 0xEE, 0xFF}, 10,
       {0x05, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, 4},
      // The flag bits past the L-th byte are not read, nor their data bytes.
      {"group ends early", {0xFF, 0x01, 0x02, 0x03, 0x04}, 3, {0x01, 0x02, 0x03}, 4},
      {"nothing asked", {0xFF, 0x01}, 0, {}, 0},
      {"nothing asked of nothing", {}, 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    DWORD consumed = 0xDEAD;
    ASSERT_EQ(Unpack(c.source, c.length, &out, &consumed), S_OK);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(ZeroPackingTest, NullPointersAreInvalidArguments) {
  uint8_t buffer[16] = {};
  const uint8_t packed[] = {0x00};
  DWORD length = 0xDEAD;
  EXPECT_EQ(PackZeroSuppressed(buffer, kUnboundedCapacity, &length, nullptr, 8), E_INVALIDARG);
  EXPECT_EQ(PackZeroSuppressed(buffer, kUnboundedCapacity, &length, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(UnpackZeroSuppressed(nullptr, 8, packed, 1, &length), E_INVALIDARG);
  EXPECT_EQ(UnpackZeroSuppressed(buffer, 8, nullptr, 1, &length), E_INVALIDARG);
  EXPECT_EQ(UnpackZeroSuppressed(buffer, 0, nullptr, 0, &length), E_INVALIDARG);
  EXPECT_EQ(length, 0xDEADu);
}

}  // namespace
