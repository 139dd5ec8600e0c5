// CCacheFile: the d3dx.dat container. Fixture files are written byte by
// byte and the file is read back only once the cache has closed it, so each
// test checks what reaches the disk, not what the object believes.
#include "cache/cache_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cache/chunk_tags.h"
#include "tests/support/cache_bytes.h"
#include "tests/support/scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/host_settings.h"
#endif

namespace {

namespace fs = std::filesystem;
using cache_bytes::Bytes;
using cache_bytes::kFirstChildAt;
using cache_bytes::kNextSiblingAt;
using cache_bytes::kPayloadLengthAt;
using cache_bytes::kRoot;
using cache_bytes::kRootFirstChildAt;
using cache_bytes::kRootPayloadLengthAt;
using cache_bytes::kRootTagAt;
using cache_bytes::kUsedEndAt;
using cache_bytes::PutChunk;
using cache_bytes::PutWord;
using cache_bytes::Word;

const HRESULT kSharingViolation = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);

Bytes ValidImage(size_t size, DWORD usedEnd) { return cache_bytes::EmptyCache(size, usedEnd); }

// Three empty chunks under the root, newest first: 72 (3DRF) -> 56 (SW) ->
// 40 (VER); used end 88.
Bytes ThreeChunkImage() {
  Bytes bytes = ValidImage(4096, 88);
  PutWord(&bytes, kRootFirstChildAt, 72);
  PutChunk(&bytes, 40, chunk_tags::kVersion, 0, 0, 0);
  PutChunk(&bytes, 56, chunk_tags::kSoftware, 0, 40, 0);
  PutChunk(&bytes, 72, chunk_tags::kDeviceReference, 0, 56, 0);
  return bytes;
}

class CacheFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    cache_.Close();
#ifndef _WIN32
    host::ClearPosixFaults();
#endif
  }

  void WriteFile(const Bytes& bytes) const { ASSERT_TRUE(test_support::WriteFileBytes(path_, bytes)); }

  // The file as it is on disk; the cache must be closed first.
  Bytes FileBytes() const { return test_support::ReadFileBytes(path_); }

  bool FileExists() const { return fs::exists(path_); }

  HRESULT OpenImage(const Bytes& bytes) {
    WriteFile(bytes);
    return cache_.Open(path_.c_str());
  }

  // Appends a chunk with `payload`, linked in front of `parent`'s children.
  DWORD AppendLinked(DWORD parent, DWORD tag, const Bytes& payload = {}) {
    const DWORD chunk = cache_.AppendChunk(tag, static_cast<DWORD>(payload.size()));
    if (chunk == 0) return 0;
    DWORD length = 0;
    uint8_t* data = cache_.GetChunkData(chunk, &length);
    EXPECT_EQ(length, payload.size());
    if (data != nullptr) std::copy(payload.begin(), payload.end(), data);
    cache_.SetNextSibling(chunk, cache_.GetFirstChild(parent));
    cache_.SetFirstChild(parent, chunk);
    return chunk;
  }

  // Damage found: the file is gone and the object stays closed until the
  // next Open, answering every navigation with 0 and touching no file.
  void ExpectDiscarded() {
    EXPECT_TRUE(cache_.IsDiscarded());
    EXPECT_FALSE(cache_.IsOpen());
    EXPECT_FALSE(FileExists());
    DWORD length = 0xDEAD;
    EXPECT_EQ(cache_.GetChunkData(kRoot, &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(cache_.GetChunkTag(kRoot), 0u);
    EXPECT_EQ(cache_.GetFirstChild(kRoot), 0u);
    EXPECT_EQ(cache_.GetNextSibling(40), 0u);
    EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kVersion), 0u);
    EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kVersion, nullptr, 0), 0u);
    EXPECT_EQ(cache_.FindVersionChunk(), 0u);
    EXPECT_EQ(cache_.GetVersionChunk(), 0u);
    EXPECT_EQ(cache_.AppendChunk(chunk_tags::kSoftware, 0), 0u);
    cache_.SetFirstChild(kRoot, 40);
    cache_.SetNextSibling(40, 0);
    EXPECT_FALSE(FileExists());
    EXPECT_TRUE(cache_.IsDiscarded());
  }

  const test_support::ScratchFolder dir_{"cache_file_test"};
  const std::string path_ = (dir_ / "d3dx.dat").string();
  CCacheFile cache_;
};

TEST_F(CacheFileTest, MissingOrShortFileBecomesAFresh4096ByteFile) {
  const struct {
    const char* name;
    size_t size;  // 0: no file at all
  } cases[] = {{"missing", 0}, {"one byte", 1}, {"39 bytes", 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    if (c.size != 0) WriteFile(Bytes(c.size, 0xFF));
    ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
    EXPECT_TRUE(cache_.IsOpen());
    EXPECT_FALSE(cache_.IsDiscarded());
    EXPECT_EQ(cache_.GetMappedSize(), 4096u);
    EXPECT_EQ(cache_.GetUsedEnd(), 40u);
    EXPECT_EQ(cache_.GetFirstChild(kRoot), 0u);
    EXPECT_EQ(cache_.Close(), S_OK);
    EXPECT_EQ(FileBytes(), ValidImage(4096, 40));
  }
}

TEST_F(CacheFileTest, ValidFileIsMappedWholeAndLeftAsItIs) {
  const struct {
    size_t size;
    DWORD usedEnd;
    DWORD mappedSize;
  } cases[] = {{40, 40, 4096}, {4096, 4096, 4096}, {5000, 4500, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes");
    Bytes image = ValidImage(c.size, c.usedEnd);
    for (size_t at = 40; at < c.size; at += 97) image[at] = static_cast<uint8_t>(at);
    image[c.size - 1] = 0xEE;
    ASSERT_EQ(OpenImage(image), S_OK);
    EXPECT_EQ(cache_.GetMappedSize(), c.mappedSize);
    EXPECT_EQ(cache_.GetUsedEnd(), c.usedEnd);
    cache_.Close();
    image.resize(c.mappedSize, 0);  // the mapping extends the file with zeros
    EXPECT_EQ(FileBytes(), image);
  }
}

// A file that is not a cache is never written into: it is deleted and a new
// cache takes its name, whatever its size was.
TEST_F(CacheFileTest, DamagedHeaderIsReplacedByANewFile) {
  std::vector<std::pair<std::string, std::function<void(Bytes*)>>> faults;
  for (DWORD i = 0; i < 8; ++i) {
    faults.emplace_back("signature byte " + std::to_string(i),
                        [i](Bytes* b) { (*b)[i] = static_cast<uint8_t>((*b)[i] ^ 0x20); });
  }
  const struct {
    const char* name;
    DWORD at;
    uint32_t value;
  } words[] = {{"root tag", kRootTagAt, 1},
               {"root payload 15", kRootPayloadLengthAt, 15},
               {"root payload 17", kRootPayloadLengthAt, 17},
               {"used end 0", kUsedEndAt, 0},
               {"used end 39", kUsedEndAt, 39},
               {"used end past the mapping", kUsedEndAt, 8193}};
  for (const auto& w : words) {
    faults.emplace_back(w.name, [w](Bytes* b) { PutWord(b, w.at, w.value); });
  }

  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.first);
    Bytes image = ValidImage(8192, 100);
    PutWord(&image, kRootFirstChildAt, 40);
    PutChunk(&image, 40, chunk_tags::kVersion, 0, 0, 4);
    image[8191] = 0x77;
    fault.second(&image);
    ASSERT_EQ(OpenImage(image), S_OK);
    EXPECT_EQ(cache_.GetMappedSize(), 4096u);
    EXPECT_EQ(cache_.GetUsedEnd(), 40u);
    cache_.Close();
    EXPECT_EQ(FileBytes(), ValidImage(4096, 40));
  }
}

TEST_F(CacheFileTest, AppendWritesAnUnlinkedChunkAtTheUsedEnd) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_EQ(cache_.AppendChunk(chunk_tags::kSoftware, 0), 40u);
  EXPECT_EQ(cache_.GetUsedEnd(), 56u);
  EXPECT_EQ(cache_.AppendChunk(chunk_tags::kFormat, 5), 56u);
  EXPECT_EQ(cache_.GetUsedEnd(), 77u);
  EXPECT_EQ(cache_.AppendChunk(chunk_tags::kFormat, 0), 77u) << "no padding, no alignment";
  EXPECT_EQ(cache_.GetFirstChild(kRoot), 0u) << "appending links nothing";
  cache_.Close();

  const Bytes file = FileBytes();
  ASSERT_EQ(file.size(), 4096u);
  EXPECT_EQ(Word(file, kUsedEndAt), 93u);
  const struct {
    DWORD at;
    DWORD tag;
    DWORD payloadLength;
  } chunks[] = {{40, chunk_tags::kSoftware, 0}, {56, chunk_tags::kFormat, 5},
                {77, chunk_tags::kFormat, 0}};
  for (const auto& c : chunks) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(Word(file, c.at), c.tag);
    EXPECT_EQ(Word(file, c.at + kFirstChildAt), 0u);
    EXPECT_EQ(Word(file, c.at + kNextSiblingAt), 0u);
    EXPECT_EQ(Word(file, c.at + kPayloadLengthAt), c.payloadLength);
  }
}

TEST_F(CacheFileTest, AppendPastTheMappingGrowsTheFileInWholePages) {
  const struct {
    DWORD usedEnd;
    DWORD payloadLength;
    DWORD mappedSize;
  } cases[] = {{4090, 100, 8192}, {4080, 0, 4096}, {4080, 1, 8192}, {40, 10000, 12288},
               {4096, 0, 8192},  {4096, 30, 8192}};  // a used end at the mapping's end
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "used end " << c.usedEnd << " payload "
                                      << c.payloadLength);
    Bytes image = ValidImage(4096, c.usedEnd);
    image[30] = 0x5C;  // reserved, kept by everything
    ASSERT_EQ(OpenImage(image), S_OK);
    ASSERT_EQ(cache_.AppendChunk(chunk_tags::kFormat, c.payloadLength), c.usedEnd);
    const DWORD newEnd = c.usedEnd + 16 + c.payloadLength;
    EXPECT_EQ(cache_.GetUsedEnd(), newEnd);
    EXPECT_EQ(cache_.GetMappedSize(), c.mappedSize);
    // The payload is writable up to its last byte in the new mapping.
    DWORD length = 0;
    uint8_t* payload = cache_.GetChunkData(c.usedEnd, &length);
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(length, c.payloadLength);
    std::fill(payload, payload + length, 0xA5);
    cache_.Close();

    const Bytes file = FileBytes();
    ASSERT_EQ(file.size(), c.mappedSize);
    EXPECT_EQ(file[30], 0x5C);
    EXPECT_EQ(Word(file, kUsedEndAt), newEnd);
    EXPECT_EQ(Word(file, c.usedEnd + kPayloadLengthAt), c.payloadLength);
    for (DWORD at = c.usedEnd + 16; at < file.size(); ++at) {
      ASSERT_EQ(file[at], at < newEnd ? 0xA5 : 0x00) << "byte " << at;
    }
  }
}

// Offsets are checked against the used end of a file with two 16-byte
// chunks at 40 and 56 (used end 72), the chunk at 40 carrying the payload
// length of each case.
TEST_F(CacheFileTest, BoundCheckCoversHeaderPayloadAndWrappingSums) {
  const struct {
    DWORD chunk;
    DWORD payloadAt40;
    bool valid;
  } cases[] = {
      {0, 0, false},          {1, 0, false},           {4, 0, false},
      {7, 0, false},          {kRoot, 0, true},        {9, 0, false},
      {24, 0, false},         {39, 0, false},          {40, 0, true},
      {56, 0, true},          {57, 0, false},          {72, 0, false},
      {0xFFFFFFF8u, 0, false}, {40, 16, true},          {40, 17, false},
      {40, 0xFFFFFFFFu, false}, {40, 0xFFFFFFF0u, false}, {40, 0xFFFFFFC8u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "chunk " << c.chunk << " payload at 40 "
                                      << c.payloadAt40);
    Bytes image = ValidImage(4096, 72);
    PutChunk(&image, 40, chunk_tags::kFormat, 0, 0, c.payloadAt40);
    PutChunk(&image, 56, chunk_tags::kFormat, 0, 0, 0);
    ASSERT_EQ(OpenImage(image), S_OK);
    EXPECT_EQ(cache_.IsValidChunk(c.chunk), c.valid);
    // The check itself never discards; the accessors do.
    EXPECT_TRUE(cache_.IsOpen());
    cache_.GetChunkTag(c.chunk);
    EXPECT_EQ(cache_.IsDiscarded(), !c.valid);
    cache_.Close();
  }
}

TEST_F(CacheFileTest, InvalidChunkGivenToAnAccessorDeletesTheFile) {
  const struct {
    const char* name;
    std::function<DWORD(CCacheFile&)> call;
  } cases[] = {
      {"GetFirstChild", [](CCacheFile& f) { return f.GetFirstChild(3); }},
      {"GetNextSibling", [](CCacheFile& f) { return f.GetNextSibling(0); }},
      {"GetChunkTag", [](CCacheFile& f) { return f.GetChunkTag(7); }},
      {"GetChunkData",
       [](CCacheFile& f) {
         DWORD length = 0xDEAD;
         const bool gotData = f.GetChunkData(56, &length) != nullptr;
         return static_cast<DWORD>(gotData) + length;
       }},
      {"SetFirstChild to an invalid link",
       [](CCacheFile& f) {
         f.SetFirstChild(kRoot, 5);
         return DWORD{0};
       }},
      {"SetNextSibling of an invalid chunk",
       [](CCacheFile& f) {
         f.SetNextSibling(2, 0);
         return DWORD{0};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
    ASSERT_EQ(cache_.AppendChunk(chunk_tags::kSoftware, 0), 40u);
    EXPECT_EQ(c.call(cache_), 0u);
    ExpectDiscarded();
  }
  // The next Open starts afresh.
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_FALSE(cache_.IsDiscarded());
  EXPECT_EQ(cache_.GetUsedEnd(), 40u);
}

TEST_F(CacheFileTest, ValidLinksIncludingNoneAreStoredWithoutDamage) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  const DWORD chunk = cache_.AppendChunk(chunk_tags::kSoftware, 0);
  cache_.SetFirstChild(kRoot, chunk);
  EXPECT_EQ(cache_.GetFirstChild(kRoot), chunk);
  cache_.SetFirstChild(kRoot, 0);
  EXPECT_EQ(cache_.GetFirstChild(kRoot), 0u);
  EXPECT_FALSE(cache_.IsDiscarded());
}

TEST_F(CacheFileTest, FindChildReturnsTheNewestOfItsTagAndSurvivesReopening) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  const DWORD older = AppendLinked(kRoot, chunk_tags::kFormat);
  const DWORD software = AppendLinked(kRoot, chunk_tags::kSoftware);
  const DWORD newer = AppendLinked(kRoot, chunk_tags::kFormat);
  const DWORD grandchild = AppendLinked(software, chunk_tags::kFormat);
  ASSERT_NE(older, 0u);

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
    EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kFormat), newer);
    EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kSoftware), software);
    EXPECT_EQ(cache_.FindChild(software, chunk_tags::kFormat), grandchild);
    EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kHardware), 0u);
    EXPECT_EQ(cache_.FindChild(newer, chunk_tags::kFormat), 0u);
    EXPECT_EQ(cache_.GetNextSibling(newer), software);
    EXPECT_EQ(cache_.GetNextSibling(software), older);
    EXPECT_EQ(cache_.GetNextSibling(older), 0u);
    EXPECT_FALSE(cache_.IsDiscarded());
    cache_.Close();
    ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  }
}

TEST_F(CacheFileTest, FindChildWithDataMatchesTagLengthAndBytes) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  const DWORD empty = AppendLinked(kRoot, chunk_tags::kFormat);
  const DWORD full = AppendLinked(kRoot, chunk_tags::kFormat, {1, 2, 3, 4});
  AppendLinked(kRoot, chunk_tags::kDevice, {1, 2, 3, 4});
  AppendLinked(kRoot, chunk_tags::kDevice);

  const uint8_t key[] = {1, 2, 3, 4};
  const uint8_t other[] = {1, 2, 3, 5};
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kFormat, nullptr, 0), empty);
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kFormat, key, 0), empty);
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kFormat, key, 4), full);
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kFormat, key, 3), 0u) << "a prefix";
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kFormat, other, 4), 0u);
  EXPECT_EQ(cache_.FindChildWithData(kRoot, chunk_tags::kString, key, 4), 0u);
  EXPECT_FALSE(cache_.IsDiscarded());
}

TEST_F(CacheFileTest, VersionChunkIsThisLayersAndOthersAreLeftInPlace) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_EQ(cache_.FindVersionChunk(), 0u);
  EXPECT_EQ(cache_.GetUsedEnd(), 40u) << "finding appends nothing";
  const DWORD foreign = AppendLinked(kRoot, chunk_tags::kVersion, {0x00, 0x00, 0x00, 0x06});
  EXPECT_EQ(cache_.FindVersionChunk(), 0u);

  const DWORD version = cache_.GetVersionChunk();
  ASSERT_NE(version, 0u);
  EXPECT_NE(version, foreign);
  EXPECT_EQ(cache_.FindVersionChunk(), version);
  const DWORD usedEnd = cache_.GetUsedEnd();
  EXPECT_EQ(cache_.GetVersionChunk(), version);
  EXPECT_EQ(cache_.GetUsedEnd(), usedEnd) << "an existing chunk is reused";
  cache_.Close();

  const Bytes file = FileBytes();
  EXPECT_EQ(Word(file, kRootFirstChildAt), version);
  EXPECT_EQ(Word(file, version), chunk_tags::kVersion);
  EXPECT_EQ(Word(file, version + kNextSiblingAt), foreign);
  EXPECT_EQ(Word(file, version + kPayloadLengthAt), 4u);
  EXPECT_EQ(Bytes(file.begin() + version + 16, file.begin() + version + 20),
            (Bytes{0x00, 0x00, 0x00, 0x07}));
  EXPECT_EQ(Word(file, version + 16), CCacheFile::kLayerVersion);
  EXPECT_EQ(Word(file, foreign + 16), 0x06000000u);

  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_EQ(cache_.FindVersionChunk(), version);
}

// Links that no writer produces (pointing the wrong way through the file,
// at their own chunk, or out of it) could send a walk round for ever or off
// the used end; each ends the walk and deletes the file instead.
TEST_F(CacheFileTest, LinkCyclesAndWrongWayLinksDiscardInsteadOfLooping) {
  const struct {
    const char* name;
    DWORD chunk;  // 0: leave the image intact
    DWORD fieldAt;
    DWORD link;
    DWORD parent;
  } cases[] = {
      {"intact", 0, 0, 0, kRoot},
      {"next sibling pointing up", 40, kNextSiblingAt, 72, kRoot},
      {"next sibling to itself", 56, kNextSiblingAt, 56, kRoot},
      {"first child pointing down", 72, kFirstChildAt, 40, 72},
      {"first child to itself", 56, kFirstChildAt, 56, 56},
      {"root's first child to the root", kRoot, kFirstChildAt, kRoot, kRoot},
      {"root's first child into the header", kRoot, kFirstChildAt, 24, kRoot},
      {"next sibling to the root", 40, kNextSiblingAt, kRoot, kRoot},
      {"next sibling into the header", 56, kNextSiblingAt, 20, kRoot},
      {"first child past the used end", 72, kFirstChildAt, 4000, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = ThreeChunkImage();
    if (c.chunk != 0) PutWord(&image, c.chunk + c.fieldAt, c.link);
    ASSERT_EQ(OpenImage(image), S_OK);
    EXPECT_EQ(cache_.FindChild(c.parent, chunk_tags::kHardware), 0u);
    if (c.chunk == 0) {
      EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kVersion), 40u);
      EXPECT_FALSE(cache_.IsDiscarded());
      cache_.Close();
    } else {
      ExpectDiscarded();
    }
  }
}

// The walk's step bound (used end / 16) alone ends a chain that never
// turns back: links made of the file's own words can step down the file 4
// bytes at a time, each a chunk that passes the bound check. Chunks that a
// writer made cannot reach the bound: the longest chain of them, every
// chunk empty, walks to its end.
TEST_F(CacheFileTest, WalkStepBoundEndsALongChainThatIsNoCycle) {
  Bytes longest = ValidImage(4096, 4096 - 8);
  DWORD newest = 0;
  for (DWORD at = 40; at + 16 <= 4096 - 8; at += 16) {
    PutChunk(&longest, at, chunk_tags::kFormat, 0, newest, 0);
    newest = at;
  }
  PutWord(&longest, kRootFirstChildAt, newest);
  ASSERT_EQ(OpenImage(longest), S_OK);
  EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kHardware), 0u);
  EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kFormat), newest);
  EXPECT_FALSE(cache_.IsDiscarded()) << (newest - 40) / 16 + 1 << " chunks";
  cache_.Close();

  // Every word w at offset a holds a - 12, so the chunk at o links to o - 4
  // with a payload of o bytes, which fits while o <= 2040. From 2040 down
  // to 1016 that is 257 steps, one more than the bound of 4096 / 16.
  Bytes forged = ValidImage(4096, 4096);
  const DWORD top = 2040;
  const DWORD last = top - 4 * 256;
  for (DWORD at = last; at <= top + 12; at += 4) PutWord(&forged, at, at - 12);
  PutWord(&forged, last + kNextSiblingAt, 0);
  PutWord(&forged, kRootFirstChildAt, top);
  ASSERT_EQ(OpenImage(forged), S_OK);
  EXPECT_EQ(cache_.FindChild(kRoot, chunk_tags::kHardware), 0u);
  ExpectDiscarded();
}

TEST_F(CacheFileTest, NullOrOverlongPathIsRefusedWithoutTouchingAnyFile) {
  ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
  AppendLinked(kRoot, chunk_tags::kSoftware);
  const std::string prefix = (dir_ / "").string();
  ASSERT_LT(prefix.size(), 200u);
  const std::string longest = prefix + std::string(MAX_PATH - 1 - prefix.size(), 'a');
  const std::string tooLong = prefix + std::string(MAX_PATH - prefix.size(), 'b');
  const std::string farTooLong = prefix + std::string(MAX_PATH + 40 - prefix.size(), 'c');

  for (const char* refused : {static_cast<const char*>(nullptr), tooLong.c_str(),
                              farTooLong.c_str()}) {
    SCOPED_TRACE(refused == nullptr ? 0 : std::strlen(refused));
    EXPECT_EQ(cache_.Open(refused), static_cast<HRESULT>(0x80070057u));
    EXPECT_TRUE(cache_.IsOpen()) << "the open file stays open";
    EXPECT_EQ(cache_.GetUsedEnd(), 56u);
    std::error_code error;
    if (refused != nullptr) {
      EXPECT_FALSE(fs::exists(refused, error));
    }
  }

  // MAX_PATH - 1 characters fit; opening it closes the first file.
  ASSERT_EQ(cache_.Open(longest.c_str()), S_OK);
  EXPECT_EQ(cache_.GetUsedEnd(), 40u);
  CCacheFile other;
  EXPECT_EQ(other.Open(path_.c_str()), S_OK);
  EXPECT_EQ(other.FindChild(kRoot, chunk_tags::kSoftware), 40u);
}

TEST_F(CacheFileTest, ClosingOrDestroyingReleasesTheFileAndKeepsIt) {
  {
    CCacheFile holder;
    ASSERT_EQ(holder.Open(path_.c_str()), S_OK);
    EXPECT_EQ(cache_.Open(path_.c_str()), kSharingViolation);
    EXPECT_FALSE(cache_.IsOpen());
  }
  EXPECT_TRUE(FileExists());
  EXPECT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_EQ(cache_.Close(), S_OK);
  EXPECT_EQ(cache_.Close(), S_OK);
  EXPECT_TRUE(FileExists());
  EXPECT_FALSE(cache_.IsDiscarded());
}

#ifndef _WIN32

// Every step of Open that fails leaves the object closed with the error as
// a result, and releases what the earlier steps took: a leaked descriptor
// would still hold the lock and the retry would collide with it.
TEST_F(CacheFileTest, OpenThatFailsAtAnyStepReleasesEverything) {
  const struct {
    host::PosixCall call;
    int error;
    uint32_t result;
  } cases[] = {
      {host::PosixCall::kOpen, EACCES, 0x80070005u},
      {host::PosixCall::kFlock, EWOULDBLOCK, 0x80070020u},
      {host::PosixCall::kFstat, EIO, 0x8007001Fu},
      {host::PosixCall::kFallocate, ENOSPC, 0x80070070u},
      {host::PosixCall::kMmap, ENOMEM, 0x80070008u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    fs::remove(path_);
    host::FailPosixCall(c.call, 1, c.error);
    EXPECT_EQ(cache_.Open(path_.c_str()), static_cast<HRESULT>(c.result));
    EXPECT_FALSE(cache_.IsOpen());
    EXPECT_EQ(cache_.GetUsedEnd(), 0u);
    host::ClearPosixFaults();
    EXPECT_EQ(cache_.Open(path_.c_str()), S_OK);
    cache_.Close();
  }
}

TEST_F(CacheFileTest, GrowthThatFailsDeletesTheFile) {
  const struct {
    host::PosixCall call;
    int error;
  } cases[] = {{host::PosixCall::kMmap, ENOMEM}, {host::PosixCall::kFallocate, ENOSPC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
    ASSERT_EQ(AppendLinked(kRoot, chunk_tags::kSoftware), 40u);
    host::FailPosixCall(c.call, 1, c.error);
    EXPECT_EQ(cache_.AppendChunk(chunk_tags::kFormat, 5000), 0u);
    ExpectDiscarded();
    host::ClearPosixFaults();
  }
}

// A name that holds no cache is replaced by a new file, and when that fails
// the caller hears the platform's reason, not a bare failure; nothing of
// the attempt is left beside the cache.
TEST_F(CacheFileTest, ReplaceThatFailsReportsThePlatformsError) {
  const struct {
    host::PosixCall call;
    uint64_t nth;
    int error;
    uint32_t result;
    bool cleanUpFails;  // removing the new file fails as well
  } cases[] = {
      {host::PosixCall::kRename, 1, EACCES, 0x80070005u, false},     // moving the new file over
      {host::PosixCall::kRename, 1, EACCES, 0x80070005u, true},
      {host::PosixCall::kOpen, 2, ENOSPC, 0x80070070u, false},       // making the new file
      {host::PosixCall::kFallocate, 1, ENOSPC, 0x80070070u, false},  // its first page
  };
  const Bytes stranger(5000, 0xAB);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.result << (c.cleanUpFails ? ", clean-up fails" : ""));
    WriteFile(stranger);
    host::FailPosixCall(c.call, c.nth, c.error);
    if (c.cleanUpFails) host::FailPosixCall(host::PosixCall::kUnlink, 1, EIO);
    EXPECT_EQ(cache_.Open(path_.c_str()), static_cast<HRESULT>(c.result));
    host::ClearPosixFaults();
    EXPECT_FALSE(cache_.IsOpen());
    EXPECT_EQ(FileBytes(), stranger);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename() == "d3dx.dat") continue;
      EXPECT_TRUE(c.cleanUpFails) << entry.path().filename() << " left behind";
      fs::remove(entry.path());
    }
  }
}

// A file of 4 GiB or more cannot be mapped whole, and its size's low word
// says nothing: however its first bytes read, it is replaced by a new cache
// rather than left to keep the machine without one.
TEST_F(CacheFileTest, FileOf4GiBOrMoreIsReplacedByANewCache) {
  const struct {
    const char* name;
    uint64_t size;
    bool header;  // a valid header whose used end fits the size's low word
  } cases[] = {{"4 GiB, no header", uint64_t{1} << 32, false},
               {"4 GiB + 4096, a valid header", (uint64_t{1} << 32) + 4096, true},
               {"4 GiB + 40, a valid header", (uint64_t{1} << 32) + 40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.header ? ValidImage(40, 40) : Bytes{});
    fs::resize_file(path_, c.size);
    ASSERT_EQ(cache_.Open(path_.c_str()), S_OK);
    EXPECT_EQ(cache_.GetMappedSize(), 4096u);
    EXPECT_EQ(cache_.GetUsedEnd(), 40u);
    cache_.Close();
    EXPECT_EQ(fs::file_size(path_), 4096u);
  }
}

#endif  // _WIN32

// The other process of the exclusive-open test: it opens the file, says 'o'
// ('f' when it could not), holds the file until a letter or the end of its
// input arrives, closes it and says 'c'. Exit code 0 when it held the file.
int HoldFile(const char* path, const std::function<bool(char)>& send,
             const std::function<char()>& receive) {
  CCacheFile held;
  const bool opened = held.Open(path) == S_OK;
  send(opened ? 'o' : 'f');
  receive();
  held.Close();
  send('c');
  return opened ? 0 : 1;
}

#ifdef _WIN32

// On Windows the other process is this test program itself, started again
// with this option; it holds the file and ends before any test runs.
const char kHolderOption[] = "--hold-cache-file=";

[[maybe_unused]] const bool kRunsAsHolder = [] {
  const size_t optionLength = sizeof(kHolderOption) - 1;
  for (int i = 1; i < __argc; ++i) {
    if (std::strncmp(__argv[i], kHolderOption, optionLength) != 0) continue;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ExitProcess(static_cast<UINT>(HoldFile(
        __argv[i] + optionLength,
        [out](char c) {
          DWORD written = 0;
          return WriteFile(out, &c, 1, &written, nullptr) && written == 1;
        },
        [in]() {
          char c = '\0';
          DWORD read = 0;
          return ReadFile(in, &c, 1, &read, nullptr) && read == 1 ? c : '\0';
        })));
  }
  return false;
}();

// The holder, talked to through pipes on its standard input and output.
// Ending the conversation (or the test) closes the parent's ends, so a
// holder waiting for a letter always finishes.
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& path) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!CreatePipe(&childIn, &toChild_, &inheritable, 0)) return;
    if (!CreatePipe(&fromChild_, &childOut, &inheritable, 0)) {
      CloseHandle(childIn);
      return;
    }
    // The parent's ends stay out of the child, or its input would never end.
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);

    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
    std::string commandLine =
        "\"" + std::string(program, length) + "\" \"" + kHolderOption + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    if (length > 0 && length < sizeof(program) &&
        CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info)) {
      process_ = info.hProcess;
      CloseHandle(info.hThread);
    }
    CloseHandle(childIn);
    CloseHandle(childOut);
  }
  ~HolderProcess() { Finish(); }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  bool Send(char c) {
    DWORD written = 0;
    return WriteFile(toChild_, &c, 1, &written, nullptr) && written == 1;
  }
  char Receive() {
    char c = '\0';
    DWORD read = 0;
    return ReadFile(fromChild_, &c, 1, &read, nullptr) && read == 1 ? c : '\0';
  }
  // Ends the conversation and waits for the holder: its exit code, or -1.
  int Finish() {
    Release(&toChild_);
    Release(&fromChild_);
    if (process_ == nullptr) return -1;
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process_, &code);
    if (!ended) TerminateProcess(process_, 1);
    Release(&process_);
    return ended ? static_cast<int>(code) : -1;
  }

 private:
  static void Release(HANDLE* handle) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
  HANDLE process_ = nullptr;
  HANDLE toChild_ = nullptr;
  HANDLE fromChild_ = nullptr;
};

#else

// The holder is a forked child, talked to through two pipes.
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& path) {
    if (pipe(toChild_) != 0 || pipe(toParent_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      CloseEnd(&toChild_[1]);
      CloseEnd(&toParent_[0]);
      const int in = toChild_[0];
      const int out = toParent_[1];
      _exit(HoldFile(
          path.c_str(), [out](char c) { return write(out, &c, 1) == 1; },
          [in]() {
            char c = '\0';
            return read(in, &c, 1) == 1 ? c : '\0';
          }));
    }
    CloseEnd(&toChild_[0]);
    CloseEnd(&toParent_[1]);
  }
  ~HolderProcess() { Finish(); }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  bool Started() const { return child_ > 0; }
  bool Send(char c) { return write(toChild_[1], &c, 1) == 1; }
  char Receive() {
    char c = '\0';
    return read(toParent_[0], &c, 1) == 1 ? c : '\0';
  }
  // Ends the conversation and waits for the holder: its exit code, or -1.
  int Finish() {
    for (int* fd : {&toChild_[0], &toChild_[1], &toParent_[0], &toParent_[1]}) CloseEnd(fd);
    if (child_ <= 0) return -1;
    int status = 0;
    const bool ended = waitpid(child_, &status, 0) == child_ && WIFEXITED(status);
    child_ = -1;
    return ended ? WEXITSTATUS(status) : -1;
  }

 private:
  static void CloseEnd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  pid_t child_ = -1;
  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
};

#endif  // _WIN32

// The exclusive open holds between processes, as it must between a game and
// its set-up program: the platform's sharing violation, then success once
// the holder has closed the file (and the header it wrote is there).
TEST_F(CacheFileTest, FileHeldByAnotherProcessCannotBeOpenedUntilItIsClosed) {
  HolderProcess holder(path_);
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(holder.Receive(), 'o');
  EXPECT_EQ(cache_.Open(path_.c_str()), kSharingViolation);
  EXPECT_EQ(static_cast<uint32_t>(kSharingViolation), 0x80070020u);
  EXPECT_FALSE(cache_.IsOpen());

  EXPECT_TRUE(holder.Send('g'));
  EXPECT_EQ(holder.Receive(), 'c');
  EXPECT_EQ(cache_.Open(path_.c_str()), S_OK);
  EXPECT_EQ(cache_.GetUsedEnd(), 40u);
  EXPECT_EQ(holder.Finish(), 0);
}

#ifndef _WIN32
// Another process may create the cache between this one's open, which
// found no file, and its own creation, which then finds the name taken.
// That file is the other's cache, held or already filled: it must be met
// as the first open would have met it, never replaced from under its
// holder (which would leave two processes each holding "the" cache).
TEST_F(CacheFileTest, FileJustCreatedByAnotherProcessIsNotReplaced) {
  HolderProcess holder(path_);
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(holder.Receive(), 'o');
  const fs::file_status before = fs::status(path_);
  struct stat created;
  ASSERT_EQ(stat(path_.c_str(), &created), 0);
  // The first open is told that nothing is there yet.
  host::FailPosixCall(host::PosixCall::kOpen, 1, ENOENT);
  EXPECT_EQ(cache_.Open(path_.c_str()), kSharingViolation);
  host::ClearPosixFaults();
  EXPECT_FALSE(cache_.IsOpen());
  struct stat now;
  ASSERT_EQ(stat(path_.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, created.st_ino) << "the holder's file was replaced";
  EXPECT_EQ(fs::status(path_).type(), before.type());

  EXPECT_TRUE(holder.Send('g'));
  EXPECT_EQ(holder.Receive(), 'c');
  // Once the holder has gone, the same race meets its finished cache.
  host::FailPosixCall(host::PosixCall::kOpen, 1, ENOENT);
  EXPECT_EQ(cache_.Open(path_.c_str()), S_OK);
  host::ClearPosixFaults();
  EXPECT_EQ(cache_.GetUsedEnd(), 40u);
  cache_.Close();
  ASSERT_EQ(stat(path_.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, created.st_ino);
  EXPECT_EQ(holder.Finish(), 0);
}
#endif  // _WIN32

}  // namespace
