// The software rasterizer records of d3dx.dat, on files built byte by byte.
// Every write is checked on the bytes that reach the disk, read back through
// the file's own integer coding once the cache has closed the file; every
// read starts from a file whose bytes the test chose.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cache/cache_file.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "base/d3dx_result.h"
#include "base/testing/fault_allocator.h"
#include "hel/hel_info.h"
#include "hel/hel_records.h"
#include "hel/surface_format_probe.h"
#include "base/surface_format_table.h"
#include "platform/linux/host_settings.h"
#include "tests/support/cache_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tools/cache_image_builder.h"

namespace {

namespace fs = std::filesystem;
using cache_bytes::Bytes;
using cache_bytes::Chunk;
using cache_bytes::ChildrenOf;
using cache_bytes::ChunkAt;
using cache_bytes::kRootFirstChildAt;
using cache_bytes::kUsedEndAt;
using cache_bytes::TagsOf;
using cache_bytes::Word;
using Words = std::map<uint32_t, uint32_t>;
using cache_view_testing::CacheImage;
using cache_view_testing::CapsPayload;
using cache_view_testing::Concat;
using cache_view_testing::DevicePayload;
using cache_view_testing::FormatPayload;
using cache_view_testing::kRoot;
using cache_view_testing::Packed;
using cache_view_testing::StructBytes;
using cache_view_testing::WordBytes;

// --- Records built by hand -----------------------------------------------

const Words kHelCapsWords = {{0, 380}, {4, 0x84C00640u}, {8, 0x000A1000u}, {56, 0x500u}, {364, 0x23B5Cu}};
// Each key is a byte offset into the caps block and each value the 32-bit word put there, so {144,
// 2048} sets the word at byte 144. The first word differs between the three device tables, which
// makes a record loaded into the wrong slot fail its comparison.
const Words kRgbCapsWords = {{0, 0x0000AD51u}, {4, 0x7Fu}, {144, 2048u}};
const Words kRefCapsWords = {{0, 0x0000AD53u}, {8, 0x33u}, {148, 4096u}};
const Words kNullCapsWords = {{0, 0x00000001u}};

// A format as a record lists it: its code in the surface format table, whose
// pixel format it takes, and the flags the rasterizer gave it.
struct ListedFormat {
  // The code must be in the surface format table: NewRecord and Expected dereference the lookup
  // result at once.
  int32_t code;
  // The flags are stored beside the code in a FMT record, so two lists share one pooled chunk only
  // when code, flags and pixel format all agree.
  DWORD flags;
};

const ListedFormat kR5G6B5 = {FORMAT_R5G6B5, FMT_RGB | FMT_RENDERABLE};
const ListedFormat kZ16 = {FORMAT_Z16, FMT_DEPTH};
const ListedFormat kX8R8G8B8 = {FORMAT_X8R8G8B8, FMT_RENDERABLE};
const ListedFormat kZ24S8 = {FORMAT_Z24S8, FMT_DEPTH | FMT_STENCIL};

// Copies a byte image over a block of the same size. ASSERT_EQ returns from this function only, so
// after a size mismatch the target stays unfilled while the caller runs on with the failure
// recorded.
template <class T>
void FillFrom(T* target, const Bytes& bytes) {
  ASSERT_EQ(bytes.size(), sizeof(T));
  std::memcpy(target, bytes.data(), sizeof(T));
}

Bytes BytesOf(const void* block, size_t size) {
  const uint8_t* begin = static_cast<const uint8_t*>(block);
  return Bytes(begin, begin + size);
}

// A complete record whose format list runs, from its head, as given.
CSwDeviceInfo* NewRecord(const Words& caps, const std::vector<ListedFormat>& formats) {
  CSwDeviceInfo* record = new CSwDeviceInfo;
  FillFrom(&record->caps, StructBytes(sizeof(D3DDEVICEDESC7), caps));
  // AddHead puts each node in front of the ones before it, so the wanted list is walked backwards:
  // for {a, b, c} the calls add c, b, a and the list then runs a, b, c from its head.
  for (auto wanted = formats.rbegin(); wanted != formats.rend(); ++wanted) {
    CSurfaceFormatNode* node = new CSurfaceFormatNode;
    node->format = wanted->code;
    node->formatFlags = wanted->flags;
    node->pixelFormat = FindSurfaceFormatByCode(wanted->code)->pixelFormat;
    record->formats.AddHead(node);
  }
  record->formats.valid = 1;
  // This is the state a full load leaves. ExpectLoaded asks for 1, and a record whose load ran out
  // of memory is recognised by 0.
  record->complete = 1;
  return record;
}

// The words include the size field (380 at offset 0). A dwSize of 0 is how these tests recognise
// caps that are not filled, so a filled block has to carry its size.
void FillHelCaps(CHelInfo* hel) { FillFrom(&hel->helCaps, StructBytes(sizeof(DDCAPS), kHelCapsWords)); }

// The flags steer both directions. The reader loads a record only when its rasterizer is marked
// and its slot is still null, and the writer stores only records of marked rasterizers, so a test
// that fills a slot by hand must set the flag too.
void MarkAllAvailable(CHelInfo* hel) {
  hel->rgbAvailable = 1;
  hel->refAvailable = 1;
  hel->nullAvailable = 1;
}

// RGB lists R5G6B5, Z16; the reference rasterizer X8R8G8B8, R5G6B5; the null
// rasterizer Z16: two of the three rasterizers' formats are shared.
void FillThreeRecords(CHelInfo* hel) {
  FillHelCaps(hel);
  MarkAllAvailable(hel);
  hel->rgbInfo = NewRecord(kRgbCapsWords, {kR5G6B5, kZ16});
  hel->refInfo = NewRecord(kRefCapsWords, {kX8R8G8B8, kR5G6B5});
  hel->nullInfo = NewRecord(kNullCapsWords, {kZ16});
}

// A copy of one list node. The pixel format is kept as raw bytes, so a comparison covers the whole
// structure, including fields that its flags leave unused.
struct LoadedFormat {
  int32_t code;
  DWORD flags;
  Bytes pixelFormat;
  bool operator==(const LoadedFormat& other) const {
    return code == other.code && flags == other.flags && pixelFormat == other.pixelFormat;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadedFormat. It prints code and flags only: two entries that differ just in their pixel format
// fail the comparison but look alike in the message. std::dec undoes std::hex, which would
// otherwise stick to the stream.
void PrintTo(const LoadedFormat& format, std::ostream* out) {
  *out << "{" << format.code << ", 0x" << std::hex << format.flags << std::dec << "}";
}

std::vector<LoadedFormat> FormatsOf(const CSwDeviceInfo& record) {
  std::vector<LoadedFormat> formats;
  for (const CSurfaceFormatNode* node = record.formats.head; node != nullptr; node = node->next) {
    formats.push_back({node->format, node->formatFlags, BytesOf(&node->pixelFormat, sizeof(DDPIXELFORMAT))});
  }
  // The stored count is kept apart from the links, so it is checked against the number of nodes
  // walked. EXPECT is used because an ASSERT needs a function returning void.
  EXPECT_EQ(formats.size(), record.formats.count);
  return formats;
}

// Builds the pixel formats from the table rather than from a stored record, so a reader that
// unpacked them wrongly cannot agree with itself.
std::vector<LoadedFormat> Expected(const std::vector<ListedFormat>& wanted) {
  std::vector<LoadedFormat> formats;
  for (const ListedFormat& format : wanted) {
    formats.push_back({format.code, format.flags,
                       BytesOf(&FindSurfaceFormatByCode(format.code)->pixelFormat, sizeof(DDPIXELFORMAT))});
  }
  return formats;
}

// A record as the reader leaves it after loading `caps` and `formats` (in
// loaded order, head first).
void ExpectLoaded(const CSwDeviceInfo* record, const Words& caps, const std::vector<ListedFormat>& formats) {
  // A null record ends this helper before the dereferences below, but not the calling test.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->complete, 1u);
  // Only records without a name reference pass here. A test with a named record has to check caps,
  // name and formats by itself.
  EXPECT_EQ(record->name, nullptr);
  EXPECT_EQ(BytesOf(&record->caps, sizeof(D3DDEVICEDESC7)), StructBytes(sizeof(D3DDEVICEDESC7), caps));
  EXPECT_EQ(FormatsOf(*record), Expected(formats));
}

void ExpectNothingLoaded(const CHelInfo& hel) {
  EXPECT_EQ(hel.helCaps.dwSize, 0u);
  EXPECT_EQ(hel.rgbInfo, nullptr);
  EXPECT_EQ(hel.refInfo, nullptr);
  EXPECT_EQ(hel.nullInfo, nullptr);
}

// --- The fixture: a Windows directory of the test's own --------------------

class HelRecordsTest : public ::testing::Test {
 protected:
  // OpenCache looks for d3dx.dat in the Windows directory the host settings report, so pointing
  // that at the scratch folder makes path_ and the cache's file the same file.
  void SetUp() override { host::SetWindowsDirectory(dir_.path().string()); }

  void TearDown() override {
    // The cache lets go of the file before the directory setting changes and before the scratch
    // folder is destroyed.
    cache_.Close();
    // The setting outlives the fixture object. The empty string puts back the state without a
    // Windows directory, in which OpenCache fails, so a later test cannot reach this test's folder
    // by accident.
    host::SetWindowsDirectory("");
    host::ClearPosixFaults();
  }

  void WriteFile(const Bytes& bytes) const { ASSERT_TRUE(test_support::WriteFileBytes(path_, bytes)); }

  Bytes FileBytes() const { return test_support::ReadFileBytes(path_); }

  bool FileExists() const { return fs::exists(path_); }

  // Puts `file` in place as d3dx.dat and opens the cache over it.
  void OpenFile(const Bytes& file) {
    // Replaces whatever file an earlier round of a loop left, so each case starts from exactly the
    // given bytes. The cache must be closed at this point.
    WriteFile(file);
    ASSERT_EQ(cache_.OpenCache(), S_OK);
  }

  // The file as the cache left it on disk.
  Bytes CloseAndRead() {
    // The close comes first because the bytes are only compared once the cache is done with the
    // file. It also leaves the cache closed, ready for the next OpenCache of the same test.
    EXPECT_EQ(cache_.CloseCache(), S_OK);
    return FileBytes();
  }

  // The file that storing `hel` in the cache as it is leaves.
  Bytes Store(const CHelInfo& hel) {
    // The file already on disk is opened, not removed. A second Store therefore tests adding to an
    // existing file, while the first one in a fresh folder starts from an empty file.
    EXPECT_EQ(cache_.OpenCache(), S_OK);
    EXPECT_EQ(WriteHelInfo(&cache_, &hel), S_OK);
    return CloseAndRead();
  }

  // The order of these members matters. path_ is built from dir_, and since members are destroyed
  // in reverse, cache_ goes before the folder that holds its file.
  const test_support::ScratchFolder dir_{"hel_records_test"};
  const std::string path_ = (dir_ / "d3dx.dat").string();
  CCacheFile cache_;
};

// --- Writing -------------------------------------------------------------

TEST_F(HelRecordsTest, FirstWriteWithoutRasterizersStoresVersionSoftwareAndCaps) {
  CHelInfo hel;
  FillHelCaps(&hel);
  const Bytes file = Store(hel);

  const Bytes packedCaps = Packed(StructBytes(sizeof(DDCAPS), kHelCapsWords));
  const uint32_t m = static_cast<uint32_t>(packedCaps.size());
  ASSERT_EQ(file.size(), 4096u);
  // The offsets add up from a 40-byte file header and 16-byte chunk headers: VER at 40 takes 16 +
  // 4 bytes, SW at 60 takes 16 + 0, and 2D at 76 takes 16 + m + 4, which ends at 96 + m.
  EXPECT_EQ(Word(file, kUsedEndAt), 96 + m);
  EXPECT_EQ(Word(file, kRootFirstChildAt), 40u);

  const Chunk version = ChunkAt(file, 40);
  EXPECT_EQ(version.tag, chunk_tags::kVersion);
  // Spelled out as bytes instead of going through kLayerVersion, so a change of that constant or
  // of the byte order shows up here.
  EXPECT_EQ(version.payload, (Bytes{0x00, 0x00, 0x00, 0x07}));
  EXPECT_EQ(version.firstChild, 60u);
  EXPECT_EQ(version.nextSibling, 0u);

  const Chunk software = ChunkAt(file, 60);
  EXPECT_EQ(software.tag, chunk_tags::kSoftware);
  EXPECT_TRUE(software.payload.empty());
  EXPECT_EQ(software.firstChild, 76u);
  EXPECT_EQ(software.nextSibling, 0u);

  const Chunk caps = ChunkAt(file, 76);
  EXPECT_EQ(caps.tag, chunk_tags::kDirectDrawCaps);
  // The packed caps are followed by one word for the name reference. It is 0, no name, but it
  // still has to be there: a 2D record that ends with its packing counts as damage.
  EXPECT_EQ(caps.payload, Concat(packedCaps, WordBytes(0)));
  EXPECT_EQ(caps.firstChild, 0u);
  EXPECT_EQ(caps.nextSibling, 0u);
  // The file is larger than its used part, and the rest up to 4096 bytes must be zero.
  EXPECT_EQ(Bytes(file.begin() + 96 + m, file.end()), Bytes(file.size() - 96 - m, 0));
}

TEST_F(HelRecordsTest, FirstWriteStoresEveryRecordAndEachFormatOnce) {
  CHelInfo hel;
  FillThreeRecords(&hel);
  const Bytes file = Store(hel);

  // The writer's order: VER, SW, 2D, then per record RGB, reference, null
  // its new formats (the pool made with the first) and the record itself.
  CacheImage expected;
  const uint32_t version = expected.AddChild(kRoot, "VER", WordBytes(CCacheFile::kLayerVersion));
  const uint32_t software = expected.AddChild(version, "SW", {});
  expected.AddChild(software, "2D", CapsPayload(kHelCapsWords));
  const uint32_t pool = expected.AddChild(version, "FMTS", {});
  const uint32_t r5g6b5 = expected.AddChild(pool, "FMT", FormatPayload(kR5G6B5.code, kR5G6B5.flags));
  const uint32_t z16 = expected.AddChild(pool, "FMT", FormatPayload(kZ16.code, kZ16.flags));
  // The formats are added before the record because its payload holds their offsets. Append and
  // Link are separate steps here since WriteDeviceChunk, too, returns a record that is not linked
  // yet.
  const uint32_t rgb = expected.Append("3D", DevicePayload(kRgbCapsWords, 0, {r5g6b5, z16}));
  expected.Link(software, rgb);
  const uint32_t x8r8g8b8 = expected.AddChild(pool, "FMT", FormatPayload(kX8R8G8B8.code, kX8R8G8B8.flags));
  // The second reference reuses the offset of the chunk added for the RGB record. Only X8R8G8B8
  // was new, so it is the one FMT chunk between the 3D and the 3DRF record.
  const uint32_t ref = expected.Append("3DRF", DevicePayload(kRefCapsWords, 0, {x8r8g8b8, r5g6b5}));
  expected.Link(software, ref);
  const uint32_t null = expected.Append("3DNL", DevicePayload(kNullCapsWords, 0, {z16}));
  expected.Link(software, null);
  EXPECT_EQ(file, expected.File());

  // Spelled out: three FMT chunks for four format entries of three records.
  EXPECT_EQ(ChildrenOf(file, pool), (std::vector<uint32_t>{x8r8g8b8, z16, r5g6b5}));
  EXPECT_EQ(TagsOf(file, ChildrenOf(file, software)),
            (std::vector<uint32_t>{chunk_tags::kDeviceNull, chunk_tags::kDeviceReference, chunk_tags::kDeviceRgb,
                                   chunk_tags::kDirectDrawCaps}));
  const Bytes rgbPayload = ChunkAt(file, rgb).payload;
  const Bytes refPayload = ChunkAt(file, ref).payload;
  // The references are the last words of the payload, 4 bytes each. With two formats the first
  // starts 8 bytes before the end (R5G6B5 in the RGB list) and the second 4 bytes before it
  // (R5G6B5 in the reference list).
  EXPECT_EQ(Word(rgbPayload, static_cast<uint32_t>(rgbPayload.size()) - 8), r5g6b5);
  EXPECT_EQ(Word(refPayload, static_cast<uint32_t>(refPayload.size()) - 4), r5g6b5)
      << "the shared format is referenced, not stored again";
}

TEST_F(HelRecordsTest, SecondWriteAddsNothing) {
  CHelInfo hel;
  FillThreeRecords(&hel);
  ASSERT_EQ(cache_.OpenCache(), S_OK);
  ASSERT_EQ(WriteHelInfo(&cache_, &hel), S_OK);
  const DWORD usedEnd = cache_.GetUsedEnd();
  EXPECT_EQ(WriteHelInfo(&cache_, &hel), S_OK);
  // Chunks are appended at the used end, so an unmoved end means that neither a record nor a
  // format was stored a second time.
  EXPECT_EQ(cache_.GetUsedEnd(), usedEnd) << "in the same session";
  const Bytes first = CloseAndRead();
  EXPECT_EQ(Store(hel), first) << "in a later session";
}

// A DDCAPS with no zero byte but the high half of its size field packs to
// 426 bytes, two short of the packing's largest: the record must still be
// built whole, stored and read back as it was.
TEST_F(HelRecordsTest, CapsNearTheirLargestPackingStoreAndLoadWhole) {
  CHelInfo hel;
  Bytes dense(sizeof(DDCAPS));
  // The values cycle through 1 to 255 and skip 0, because a zero byte is what the packing leaves
  // out.
  for (size_t at = 0; at < dense.size(); ++at) dense[at] = static_cast<uint8_t>(1 + at % 255);
  // 380 is 0x17C, stored as 7C 01 00 00. These are the only two zero bytes in the block, which
  // leaves 378 of the 380 to be written out.
  cache_bytes::PutWord(&dense, 0, sizeof(DDCAPS));
  FillFrom(&hel.helCaps, dense);
  const Bytes file = Store(hel);
  // 60 is the offset of SW in a file that starts with VER: 40 for the header plus 16 + 4 for VER.
  // With no rasterizer marked available, 2D is its only child.
  const Chunk caps = ChunkAt(file, ChildrenOf(file, 60).at(0));
  ASSERT_EQ(caps.tag, chunk_tags::kDirectDrawCaps);
  // The packing spends one bit for each of the 380 bytes, rounded up to 48 bytes, then the 378
  // nonzero bytes, and the record adds the 4-byte name reference: 430 in all.
  EXPECT_EQ(caps.payload.size(), 48u + 378u + 4u);
  EXPECT_EQ(caps.payload, Concat(Packed(dense), WordBytes(0)));

  CHelInfo loaded;
  ASSERT_EQ(cache_.OpenCache(), S_OK);
  EXPECT_EQ(ReadHelInfo(&cache_, &loaded), S_OK);
  EXPECT_EQ(BytesOf(&loaded.helCaps, sizeof(DDCAPS)), dense);
  EXPECT_EQ(CloseAndRead(), file);
}

// Memory short while a device record is built: the write reports it and
// leaks nothing, and the file, which is not damaged, stays with what went in
// before; the next write completes it.
TEST_F(HelRecordsTest, MemoryShortWhileWritingARecordKeepsTheFile) {
  CHelInfo hel;
  FillThreeRecords(&hel);
  // Written without any shortage, this is the reference that each interrupted and resumed file
  // must equal byte for byte.
  const Bytes complete = Store(hel);
  // One allocation per device record, in the order RGB, reference, null.
  for (uint64_t failAt = 1; failAt <= 3; ++failAt) {
    SCOPED_TRACE(::testing::Message() << "allocation " << failAt);
    // Each round needs an empty file. With the records of the round before in place the writer
    // would skip them, and the fault would hit a different record or none.
    fs::remove(path_);
    ASSERT_EQ(cache_.OpenCache(), S_OK);
    {
      d3du_testing::ScopedAllocationFault fault(failAt);
      EXPECT_EQ(WriteHelInfo(&cache_, &hel), RESULT_OUT_OF_MEMORY);
      EXPECT_EQ(fault.failures(), 1u);
      EXPECT_EQ(fault.outstanding(), 0) << "the write leaked";
    }
    EXPECT_TRUE(cache_.IsOpen()) << "a shortage is no damage";
    EXPECT_FALSE(cache_.IsDiscarded());
    const Bytes partial = CloseAndRead();
    // The count of children equals failAt: a failure at the first allocation leaves 2D alone, at
    // the second 2D and 3D, at the third 2D, 3D and 3DRF.
    EXPECT_EQ(ChildrenOf(partial, 60).size(), failAt) << "2D and the records before the failed one";

    // Equality with the uninterrupted file also shows that formats pooled before the failure are
    // found again and not stored twice, and that the order of the chunks is the same.
    EXPECT_EQ(Store(hel), complete) << "the next write stores what was missing";
  }
}

// --- Reading -------------------------------------------------------------

TEST_F(HelRecordsTest, WrittenRecordsLoadBackWithTheirFormatListsReversed) {
  CHelInfo stored;
  FillThreeRecords(&stored);
  const Bytes written = Store(stored);

  CHelInfo loaded;
  MarkAllAvailable(&loaded);
  ASSERT_EQ(cache_.OpenCache(), S_OK);
  EXPECT_EQ(ReadHelInfo(&cache_, &loaded), S_OK);
  EXPECT_EQ(BytesOf(&loaded.helCaps, sizeof(DDCAPS)), StructBytes(sizeof(DDCAPS), kHelCapsWords));
  // The RGB list was stored as R5G6B5, Z16. The reader takes the references in stored order and
  // adds each at the head, so Z16, read last, ends up first.
  ExpectLoaded(loaded.rgbInfo, kRgbCapsWords, {kZ16, kR5G6B5});
  ExpectLoaded(loaded.refInfo, kRefCapsWords, {kR5G6B5, kX8R8G8B8});
  ExpectLoaded(loaded.nullInfo, kNullCapsWords, {kZ16});
  EXPECT_EQ(CloseAndRead(), written) << "reading changes nothing";
}

TEST_F(HelRecordsTest, ThreeFormatsStoredHeadFirstLoadInReverse) {
  const ListedFormat a = kX8R8G8B8;
  const ListedFormat b = kR5G6B5;
  // Three different formats tell a full reversal (c, b, a) from a mere move of the last entry to
  // the front (c, a, b), which a list of two cannot do.
  const ListedFormat c = kZ24S8;
  CHelInfo stored;
  FillHelCaps(&stored);
  stored.refAvailable = 1;
  stored.refInfo = NewRecord(kRefCapsWords, {a, b, c});
  Store(stored);

  CHelInfo loaded;
  loaded.refAvailable = 1;
  ASSERT_EQ(cache_.OpenCache(), S_OK);
  EXPECT_EQ(ReadHelInfo(&cache_, &loaded), S_OK);
  ExpectLoaded(loaded.refInfo, kRefCapsWords, {c, b, a});
}

TEST_F(HelRecordsTest, RecordsOfRasterizersNotOfferedStayInTheFileUnread) {
  cache_view_testing::SoftwareCache standard = cache_view_testing::BuildSoftwareCache();
  OpenFile(standard.image.File());

  // Only RGB and null are offered; the RGB record is already there.
  CHelInfo hel;
  // The reference rasterizer stays unmarked on purpose although the file holds its record, so the
  // read must pass it by and the later write must not touch it.
  hel.rgbAvailable = 1;
  hel.nullAvailable = 1;
  CSwDeviceInfo* own = NewRecord(kRgbCapsWords, {kZ16});
  hel.rgbInfo = own;
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  EXPECT_EQ(hel.refInfo, nullptr) << "3DRF is loaded only for an offered rasterizer";
  EXPECT_EQ(hel.rgbInfo, own) << "a record present is not loaded over";
  ExpectLoaded(own, kRgbCapsWords, {kZ16});
  EXPECT_EQ(hel.nullInfo, nullptr) << "the file holds no 3DNL";
  EXPECT_EQ(hel.helCaps.dwSize, 380u);

  // The null record measured on this run goes in; 3DRF stays where it was.
  hel.nullInfo = NewRecord(kNullCapsWords, {kR5G6B5});
  EXPECT_EQ(WriteHelInfo(&cache_, &hel), S_OK);
  const Bytes file = CloseAndRead();
  // Below the old used end only SW's first-child link changes.
  Bytes before = standard.image.Bytes();
  const uint32_t oldEnd = standard.image.UsedEnd();
  coding::EncodeFixed32(before.data() + kUsedEndAt, Word(file, kUsedEndAt));
  // The word 4 bytes into a chunk is its first-child link. The new 3DNL is appended at the old
  // used end and becomes the head of SW's children, and the link to the former head lies inside
  // the new chunk, beyond the bytes compared here.
  coding::EncodeFixed32(before.data() + standard.software + 4, oldEnd);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + oldEnd), before);
  const std::vector<uint32_t> children = ChildrenOf(file, standard.software);
  EXPECT_EQ(TagsOf(file, children),
            (std::vector<uint32_t>{chunk_tags::kDeviceNull, chunk_tags::kDeviceReference, chunk_tags::kDeviceRgb,
                                   chunk_tags::kDirectDrawCaps}));
  EXPECT_EQ(children[0], oldEnd) << "the pooled R5G6B5 is reused, so 3DNL is all that was added";
  EXPECT_EQ(ChunkAt(file, children[0]).payload, DevicePayload(kNullCapsWords, 0, {standard.formatR5G6B5}));
}

TEST_F(HelRecordsTest, FileWithoutSoftwareInformationLoadsNothing) {
  CacheImage versionOnly;
  versionOnly.AddChild(kRoot, "VER", WordBytes(CCacheFile::kLayerVersion));
  CacheImage otherVersion;
  // SW is looked for only under the VER whose payload is this layer's version. The records below
  // are filled in, so a reader that ignored the version would load them and the test would notice.
  const uint32_t other = otherVersion.AddChild(kRoot, "VER", WordBytes(0x06000000u));
  const uint32_t otherSoftware = otherVersion.AddChild(other, "SW", {});
  otherVersion.AddChild(otherSoftware, "2D", CapsPayload({{4, 1}}));
  otherVersion.AddChild(otherSoftware, "3D", DevicePayload({{0, 1}}, 0, {}));
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {{"empty file", CacheImage().File()},
               {"VER without SW", versionOnly.File()},
               {"SW under another version only", otherVersion.File()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile(c.file);
    CHelInfo hel;
    MarkAllAvailable(&hel);
    // Missing information is not damage: the result is S_FALSE instead of E_FAIL, and the file
    // must come through unchanged.
    EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_FALSE);
    ExpectNothingLoaded(hel);
    EXPECT_EQ(CloseAndRead(), c.file);
  }
}

// What other programs and versions keep in the file: chunks this layer never
// reads must survive its writes untouched.
struct ForeignFile {
  CacheImage image;
  uint32_t ownVersion = 0;  // 0 when the file has none
};

void AddForeignSubtrees(CacheImage* image, uint32_t version) {
  const uint32_t hardware = image->AddChild(version, "HW", {});
  const uint32_t device = image->AddChild(hardware, "DEV", StructBytes(16, {{0, 0xD7B71EE2u}, {12, 0x35C5C21Bu}}));
  const uint32_t mode = image->AddChild(device, "MODE", Concat(Concat(WordBytes(640), WordBytes(480)), WordBytes(16)));
  // The tags 2D and 3D occur here below MODE as well. A search by tag must stay among the children
  // of SW; one that went through the whole file would take these for software records.
  image->AddChild(mode, "2D", CapsPayload({{4, 0x95C1F240u}}));
  image->AddChild(mode, "3D", DevicePayload({{0, 0x000ADFF1u}}, 0, {}));
  image->AddChild(mode, "3DTL", DevicePayload({{0, 0x001ADFF1u}}, 0, {}));
  const uint32_t strings = image->AddChild(version, "STRS", {});
  const std::string name = "Vendor HAL";
  // The text is stored as its 10 characters without a terminator, since the chunk already knows
  // its length.
  image->AddChild(strings, "STR", Bytes(name.begin(), name.end()));
}

TEST_F(HelRecordsTest, ForeignChunksStayByteForByteWhileRecordsAreAdded) {
  ForeignFile otherVersion;
  const uint32_t old = otherVersion.image.AddChild(kRoot, "VER", WordBytes(0x06000000u));
  AddForeignSubtrees(&otherVersion.image, old);
  // Added after VER, this chunk is the first child of the root, so the walk that looks for a
  // version has to step over a foreign tag.
  otherVersion.image.AddChild(kRoot, "XTRA", Bytes{1, 2, 3});
  ForeignFile sameVersion;
  sameVersion.ownVersion = sameVersion.image.AddChild(kRoot, "VER", WordBytes(CCacheFile::kLayerVersion));
  AddForeignSubtrees(&sameVersion.image, sameVersion.ownVersion);

  const struct {
    const char* name;
    const ForeignFile& foreign;
  } cases[] = {{"under another version", otherVersion}, {"under this version", sameVersion}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = c.foreign.image.File();
    const uint32_t oldEnd = c.foreign.image.UsedEnd();
    OpenFile(before);
    CHelInfo hel;
    FillThreeRecords(&hel);
    // A separate CHelInfo does the reading, because the one to be written already has its slots
    // filled and the reader would skip them.
    CHelInfo probe;
    MarkAllAvailable(&probe);
    EXPECT_EQ(ReadHelInfo(&cache_, &probe), S_FALSE);
    ExpectNothingLoaded(probe);
    EXPECT_EQ(WriteHelInfo(&cache_, &hel), S_OK);
    const Bytes after = CloseAndRead();

    // Only the link that hangs the new chunks in front of the old ones changes.
    const uint32_t parent = c.foreign.ownVersion == 0 ? kRoot : c.foreign.ownVersion;
    Bytes expected = before;
    // Drops the zero padding behind the used end, which the new chunks overwrite. What is left may
    // differ in two words only: the used end and the parent's first-child link.
    expected.resize(oldEnd);
    coding::EncodeFixed32(expected.data() + kUsedEndAt, Word(after, kUsedEndAt));
    coding::EncodeFixed32(expected.data() + parent + 4, Word(after, parent + 4));
    EXPECT_EQ(Bytes(after.begin(), after.begin() + oldEnd), expected);
    const std::vector<uint32_t> oldChildren = ChildrenOf(before, parent);
    std::vector<uint32_t> children = ChildrenOf(after, parent);
    ASSERT_GT(children.size(), oldChildren.size());
    EXPECT_EQ(std::vector<uint32_t>(children.end() - oldChildren.size(), children.end()), oldChildren);
    // This picks the oldest of the new children. Under this version they read FMTS, SW, STRS, HW,
    // so with two old ones index 4 - 2 - 1 = 1 gives SW, which was appended first and so starts at
    // the old used end.
    EXPECT_EQ(children[children.size() - oldChildren.size() - 1], oldEnd)
        << "the first chunk added is the newest before the old ones";
    EXPECT_EQ(Word(after, oldEnd), c.foreign.ownVersion == 0 ? chunk_tags::kVersion : chunk_tags::kSoftware);

    // What went in loads as the records written.
    ASSERT_EQ(cache_.OpenCache(), S_OK);
    EXPECT_EQ(ReadHelInfo(&cache_, &probe), S_OK);
    ExpectLoaded(probe.rgbInfo, kRgbCapsWords, {kZ16, kR5G6B5});
    EXPECT_EQ(CloseAndRead(), after);
  }
}

TEST_F(HelRecordsTest, DeviceRecordNamingAStringLoadsThatName) {
  CacheImage image;
  const uint32_t version = image.AddChild(kRoot, "VER", WordBytes(CCacheFile::kLayerVersion));
  const uint32_t strings = image.AddChild(version, "STRS", {});
  const std::string name = "Vendor RGB Emulation";
  const uint32_t text = image.AddChild(strings, "STR", Bytes(name.begin(), name.end()));
  // A reference to a string of length 0 still names a string, so the name must load as "". Only a
  // reference of 0 leaves it null.
  const uint32_t empty = image.AddChild(strings, "STR", {});
  const uint32_t software = image.AddChild(version, "SW", {});
  image.AddChild(software, "3D", DevicePayload(kRgbCapsWords, text, {}));
  image.AddChild(software, "3DNL", DevicePayload(kNullCapsWords, empty, {}));
  OpenFile(image.File());

  CHelInfo hel;
  MarkAllAvailable(&hel);
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  ASSERT_NE(hel.rgbInfo, nullptr);
  // The stored text has no terminator, so this comparison also shows that the reader added one.
  EXPECT_STREQ(hel.rgbInfo->name, name.c_str());
  ASSERT_NE(hel.nullInfo, nullptr);
  EXPECT_STREQ(hel.nullInfo->name, "");
  // SW without a 2D record is still valid: the read returns S_OK and leaves the caps unfilled.
  EXPECT_EQ(hel.helCaps.dwSize, 0u) << "the file holds no 2D";
}

// This version's VER with a format pool of Z16 and R5G6B5, and SW after it.
struct Pool {
  // All five members are chunk offsets in the image, ready to serve as parents or as references in
  // a payload.
  uint32_t version;
  uint32_t formats;
  uint32_t z16;
  uint32_t r5g6b5;
  uint32_t software;
};

// The pool comes first because device records refer to its chunks by offset. The hook runs between
// the pool and SW and lets a test add further children of VER; the default is an empty function,
// which the test below skips.
Pool StartImage(CacheImage* image, const std::function<void(CacheImage*, uint32_t version)>& beforeSoftware = {}) {
  Pool pool = {};
  pool.version = image->AddChild(kRoot, "VER", WordBytes(CCacheFile::kLayerVersion));
  pool.formats = image->AddChild(pool.version, "FMTS", {});
  pool.z16 = image->AddChild(pool.formats, "FMT", FormatPayload(kZ16.code, kZ16.flags));
  pool.r5g6b5 = image->AddChild(pool.formats, "FMT", FormatPayload(kR5G6B5.code, kR5G6B5.flags));
  if (beforeSoftware) beforeSoftware(image, pool.version);
  pool.software = image->AddChild(pool.version, "SW", {});
  return pool;
}

TEST_F(HelRecordsTest, ZeroFormatReferencesAreSkipped) {
  CacheImage image;
  const Pool pool = StartImage(&image);
  // A zero stands at the start, doubled in the middle and at the end. The reader may neither stop
  // at the first zero nor count it as an entry: it takes Z16, then R5G6B5, and the loaded list
  // runs the other way round.
  image.AddChild(pool.software, "3DRF", DevicePayload(kRefCapsWords, 0, {0, pool.z16, 0, 0, pool.r5g6b5, 0}));
  OpenFile(image.File());

  CHelInfo hel;
  MarkAllAvailable(&hel);
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  ExpectLoaded(hel.refInfo, kRefCapsWords, {kR5G6B5, kZ16});
  EXPECT_EQ(CloseAndRead(), image.File());
}

// A damaged record goes under SW before the good ones, so the walk (newest
// first) loads 2D, 3D and 3DNL, and 3DRF unless the damage is in it, before
// it meets the damage.
struct Damage {
  std::string name;
  // Runs right after StartImage and before the good records are added. It may add to the pool as
  // well as to SW.
  std::function<void(CacheImage*, const Pool&)> add;
};

const Words kGoodCaps = {{4, 0x84C00640u}};

Bytes GoodReference(const Pool& pool) { return DevicePayload(kRefCapsWords, 0, {pool.r5g6b5, pool.z16}); }

// Takes its argument by value, so the caller's bytes stay whole. drop must not exceed the size, or
// the unsigned subtraction wraps to a huge length.
Bytes Cut(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<Damage> DamageCases() {
  const Bytes packedCaps = Packed(StructBytes(sizeof(DDCAPS), {{0, 380}, {4, 0x84C00640u}}));
  const Bytes packedDevice = Packed(StructBytes(sizeof(D3DDEVICEDESC7), kRefCapsWords));
  const Bytes pixelFormat = BytesOf(&FindSurfaceFormatByCode(FORMAT_R5G6B5)->pixelFormat, sizeof(DDPIXELFORMAT));
  // A damaged 2D under a good 3DRF; a damaged 3DRF on its own.
  auto caps = [](Bytes payload) {
    // The closures are stored in the returned vector and run after DamageCases has ended, so they
    // have to capture by copy; a reference to a local would dangle.
    return [payload](CacheImage* image, const Pool& pool) {
      // The damaged 2D is added before anything else under SW and is therefore met last. A good 2D
      // has been loaded by then, so the case also requires that a further 2D is still examined.
      image->AddChild(pool.software, "2D", payload);
      image->AddChild(pool.software, "3DRF", GoodReference(pool));
    };
  };
  auto reference = [](std::function<Bytes(CacheImage*, const Pool&)> payload) {
    return [payload](CacheImage* image, const Pool& pool) {
      image->AddChild(pool.software, "3DRF", payload(image, pool));
    };
  };
  // A 3DRF whose second format is `formatPayload` in the pool.
  auto format = [reference](Bytes formatPayload) {
    return reference([formatPayload](CacheImage* image, const Pool& pool) {
      // The bad format is the second reference of its record. Z16 is already in the list when the
      // damage is met, so a half-built record has to be dropped along with the finished ones.
      const uint32_t bad = image->AddChild(pool.formats, "FMT", formatPayload);
      return DevicePayload(kRefCapsWords, 0, {pool.z16, bad});
    });
  };
  const Bytes codeAndFlags = Concat(WordBytes(FORMAT_R5G6B5), WordBytes(kR5G6B5.flags));
  Bytes wrongSize = pixelFormat;
  // Byte 0 is the low byte of the size field, which turns 32 into 31. The packing itself stays
  // intact, so only a check of the unpacked size can catch this.
  wrongSize[0] = 31;

  std::vector<Damage> cases = {
      {"caps packing cut short", caps(Bytes(packedCaps.begin(), packedCaps.begin() + 10))},
      {"caps without a name reference", caps(packedCaps)},
      {"caps with 3 bytes after the packing", caps(Concat(packedCaps, Bytes(3, 0)))},
      {"caps with 5 bytes after the packing", caps(Concat(packedCaps, Bytes(5, 0)))},
      {"caps with 8 bytes after the packing", caps(Concat(packedCaps, Bytes(8, 0)))},
      {"device packing cut short",
       reference([packedDevice](CacheImage*, const Pool&) { return Cut(packedDevice, 1); })},
      {"device without a name reference",
       reference([packedDevice](CacheImage*, const Pool&) { return packedDevice; })},
      {"device with 3 bytes for its name reference",
       reference([packedDevice](CacheImage*, const Pool&) { return Concat(packedDevice, Bytes(3, 0)); })},
      {"name reference past the used end",
       reference([](CacheImage*, const Pool& pool) { return DevicePayload(kRefCapsWords, 0x7FFFFFF0u, {pool.z16}); })},
      {"format reference past the used end",
       reference([](CacheImage*, const Pool& pool) { return DevicePayload(kRefCapsWords, 0, {pool.z16, 0xFFFFFFF0u}); })},
      {"format reference into the header",
       reference([](CacheImage*, const Pool& pool) { return DevicePayload(kRefCapsWords, 0, {pool.z16, 4}); })},
      {"format record of 3 bytes", format(Bytes(3, 4))},
      {"format record without its flags", format(Bytes(codeAndFlags.begin(), codeAndFlags.begin() + 7))},
      {"format record without a pixel format", format(codeAndFlags)},
      {"pixel format packing cut short", format(Concat(codeAndFlags, Cut(Packed(pixelFormat), 1)))},
      {"pixel format of size 31", format(Concat(codeAndFlags, Packed(wrongSize)))},
      {"format chunk running past the used end",
       reference([](CacheImage* image, const Pool& pool) {
         const uint32_t bad = image->AddChild(pool.formats, "FMT", FormatPayload(kR5G6B5.code, kR5G6B5.flags));
         // The word at 12 is the payload size. The chunk's offset and header are in order; only
         // its claimed length of 1 MiB runs past the used end.
         image->SetWord(bad + 12, 0x00100000u);
         return DevicePayload(kRefCapsWords, 0, {pool.z16, bad});
       })},
      {"SW child running past the used end",
       [](CacheImage* image, const Pool& pool) {
         const uint32_t bad = image->AddChild(pool.software, "3DRF", GoodReference(pool));
         // The size is chosen to wrap: the chunk's offset plus 16 for the header plus 0xFFFFFFF0
         // gives the offset itself again in 32 bits, which looks well inside the file. The bounds
         // check has to hold without that sum overflowing.
         image->SetWord(bad + 12, 0xFFFFFFF0u);
       }},
  };
  // The tail must be a whole number of 4-byte references, so 1 to 3 stray bytes are damage. Four
  // zero bytes would not be: they read as a zero reference, which is skipped.
  for (int extra = 1; extra <= 3; ++extra) {
    cases.push_back({std::to_string(extra) + " bytes after the last format reference",
                     reference([extra](CacheImage*, const Pool& pool) {
                       return Concat(DevicePayload(kRefCapsWords, 0, {pool.z16}), Bytes(extra, 0));
                     })});
  }
  return cases;
}

CacheImage ImageWith(const std::function<void(CacheImage*, const Pool&)>& add) {
  CacheImage image;
  const Pool pool = StartImage(&image);
  add(&image, pool);
  // Added last, these three become the first children of SW and are loaded before the damage is
  // reached, so there is something for the reader to throw away.
  image.AddChild(pool.software, "2D", CapsPayload(kGoodCaps));
  image.AddChild(pool.software, "3D", DevicePayload(kRgbCapsWords, 0, {pool.z16}));
  image.AddChild(pool.software, "3DNL", DevicePayload(kNullCapsWords, 0, {pool.r5g6b5}));
  return image;
}

TEST_F(HelRecordsTest, UndamagedFixtureLoadsEveryRecord) {
  // The same image with a good record where the damage would go. If it loads, the failures in the
  // damage test come from the damage and not from the fixture.
  const CacheImage image = ImageWith([](CacheImage* file, const Pool& pool) {
    file->AddChild(pool.software, "3DRF", GoodReference(pool));
  });
  OpenFile(image.File());
  CHelInfo hel;
  MarkAllAvailable(&hel);
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  // kGoodCaps sets only the word at offset 4, yet the loaded caps must carry their full size, the
  // mark of a filled block.
  EXPECT_EQ(hel.helCaps.dwSize, 380u);
  EXPECT_EQ(hel.helCaps.dwCaps, 0x84C00640u);
  ExpectLoaded(hel.rgbInfo, kRgbCapsWords, {kZ16});
  ExpectLoaded(hel.refInfo, kRefCapsWords, {kZ16, kR5G6B5});
  ExpectLoaded(hel.nullInfo, kNullCapsWords, {kR5G6B5});
  EXPECT_EQ(CloseAndRead(), image.File());
}

TEST_F(HelRecordsTest, DamagedRecordDeletesTheFileAndDropsEverythingLoaded) {
  for (const Damage& damage : DamageCases()) {
    SCOPED_TRACE(damage.name);
    OpenFile(ImageWith(damage.add).File());
    CHelInfo hel;
    MarkAllAvailable(&hel);
    EXPECT_EQ(ReadHelInfo(&cache_, &hel), E_FAIL);
    ExpectNothingLoaded(hel);
    EXPECT_FALSE(cache_.IsOpen());
    EXPECT_TRUE(cache_.IsDiscarded());
    EXPECT_FALSE(FileExists());

    // The next open starts an empty file, which the next write fills.
    ASSERT_EQ(cache_.OpenCache(), S_OK);
    EXPECT_EQ(CloseAndRead(), CacheImage().File());
  }
}

// Damage met while looking for VER or SW, before any record is read, is
// damage all the same: whatever the CHelInfo held is dropped with the file.
TEST_F(HelRecordsTest, DamageMetBeforeTheRecordsDropsWhatTheCallerHeld) {
  const cache_view_testing::SoftwareCache standard = cache_view_testing::BuildSoftwareCache();
  const struct {
    const char* name;
    uint32_t linkAt;
  } cases[] = {{"root's first child past the used end", kRootFirstChildAt},
               {"VER's first child past the used end", standard.version + 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CacheImage image = standard.image;
    // A chunk header takes 16 bytes and only 8 are left before the used end. The link itself
    // points inside the used part, so checking the start of the chunk alone would not be enough.
    image.SetWord(c.linkAt, image.UsedEnd() - 8);
    OpenFile(image.File());
    CHelInfo hel;
    // The records come from the caller and not from this file. They are dropped all the same, so
    // after E_FAIL from damage no pointer to a record taken before the read may be used.
    FillThreeRecords(&hel);
    EXPECT_EQ(ReadHelInfo(&cache_, &hel), E_FAIL);
    ExpectNothingLoaded(hel);
    EXPECT_FALSE(FileExists());
  }
}

TEST_F(HelRecordsTest, MemoryShortWhileReadingKeepsWhatWasLoaded) {
  // Walked newest first: 3DNL (1 format), 3DRF (named, 2 formats), 3D (2 formats), 2D.
  CacheImage image;
  const std::string name = "Vendor Reference";
  uint32_t text = 0;
  const Pool pool = StartImage(&image, [&](CacheImage* file, uint32_t version) {
    // The lambda runs inside StartImage, so text is set before the 3DRF record below puts it into
    // its payload.
    text = file->AddChild(file->AddChild(version, "STRS", {}), "STR", Bytes(name.begin(), name.end()));
  });
  image.AddChild(pool.software, "2D", CapsPayload(kGoodCaps));
  image.AddChild(pool.software, "3D", DevicePayload(kRgbCapsWords, 0, {pool.z16, pool.r5g6b5}));
  image.AddChild(pool.software, "3DRF", DevicePayload(kRefCapsWords, text, {pool.r5g6b5, pool.z16}));
  image.AddChild(pool.software, "3DNL", DevicePayload(kNullCapsWords, 0, {pool.z16}));

  struct Walked {
    // A pointer to member lets the loops below treat the three slots alike. The table has to
    // follow the order of the walk, newest record first.
    CSwDeviceInfo* CHelInfo::*record;
    uint64_t allocations;  // the record, its name, its formats
  };
  const Walked walk[] = {{&CHelInfo::nullInfo, 2}, {&CHelInfo::refInfo, 4}, {&CHelInfo::rgbInfo, 3}};
  // failAt runs on across the records: 1 and 2 fall in 3DNL, 3 to 6 in 3DRF, 7 to 9 in 3D. At 5,
  // for example, 3DNL is complete, 3DRF has its record and name but no format, and 3D was not
  // begun.
  uint64_t failAt = 1;
  for (const Walked& shortOf : walk) {
    for (uint64_t within = 1; within <= shortOf.allocations; ++within, ++failAt) {
      SCOPED_TRACE(::testing::Message() << "allocation " << failAt);
      OpenFile(image.File());
      CHelInfo hel;
      MarkAllAvailable(&hel);
      {
        d3du_testing::ScopedAllocationFault fault(failAt);
        EXPECT_EQ(ReadHelInfo(&cache_, &hel), RESULT_OUT_OF_MEMORY);
        EXPECT_EQ(fault.failures(), 1u);
      }
      EXPECT_TRUE(cache_.IsOpen()) << "a shortage is no damage";
      EXPECT_EQ(hel.helCaps.dwSize, 0u) << "2D comes last in the walk";
      bool stopped = false;
      for (const Walked& other : walk) {
        const CSwDeviceInfo* record = hel.*other.record;
        // Compares addresses, since both references point into the same array. Entries before the
        // match were loaded in full, and entries after it were not reached.
        if (&other == &shortOf) {
          // The record being loaded stays, incomplete, once it was allocated.
          if (within == 1) {
            EXPECT_EQ(record, nullptr);
          } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->complete, 0u);
          }
          stopped = true;
        } else if (stopped) {
          EXPECT_EQ(record, nullptr) << "the walk stopped before it";
        } else {
          ASSERT_NE(record, nullptr);
          EXPECT_EQ(record->complete, 1u);
        }
      }
      if (hel.nullInfo != nullptr && hel.nullInfo->complete == 1) {
        ExpectLoaded(hel.nullInfo, kNullCapsWords, {kZ16});
      }
      if (hel.refInfo != nullptr && hel.refInfo->complete == 1) {
        // ExpectLoaded wants a null name, so the named record is checked piece by piece.
        EXPECT_STREQ(hel.refInfo->name, name.c_str());
        EXPECT_EQ(FormatsOf(*hel.refInfo), Expected({kZ16, kR5G6B5}));
      }
      // Unlike damage, a shortage leaves the file as it was, so a later read can try again.
      EXPECT_EQ(CloseAndRead(), image.File());
    }
  }

  // One allocation further the read needs none that fails.
  OpenFile(image.File());
  CHelInfo hel;
  MarkAllAvailable(&hel);
  // failAt is 10 by now, one more than the 9 allocations of the whole read (2 + 4 + 3), so the
  // fault must not fire. The exact count below proves the numbers in the table.
  d3du_testing::ScopedAllocationFault fault(failAt);
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  EXPECT_EQ(fault.failures(), 0u);
  EXPECT_EQ(fault.allocations(), failAt - 1);
}

// --- Where the file lives ------------------------------------------------

TEST_F(HelRecordsTest, FileOfOneMebibyteStaysAndALargerOneStartsEmpty) {
  const cache_view_testing::SoftwareCache standard = cache_view_testing::BuildSoftwareCache();
  Bytes exactly = standard.image.File();
  // Pads with zeros beyond the used end up to exactly 1 MiB, the largest size that is still
  // accepted. The mapping covers the whole file, and closing must not trim it.
  exactly.resize(0x100000, 0);
  OpenFile(exactly);
  EXPECT_EQ(cache_.GetMappedSize(), 0x100000u);
  CHelInfo hel;
  MarkAllAvailable(&hel);
  EXPECT_EQ(ReadHelInfo(&cache_, &hel), S_OK);
  EXPECT_NE(hel.rgbInfo, nullptr);
  EXPECT_EQ(CloseAndRead(), exactly);

  Bytes larger = exactly;
  larger.push_back(0);
  OpenFile(larger);
  EXPECT_EQ(cache_.GetMappedSize(), 4096u);
  // 40 is the file header alone, where the first chunk of an empty file goes. One byte over the
  // limit costs the whole content.
  EXPECT_EQ(cache_.GetUsedEnd(), 40u);
  EXPECT_EQ(CloseAndRead(), CacheImage().File());
}

TEST_F(HelRecordsTest, WindowsDirectoryThatCannotHoldTheFileLeavesTheCacheClosed) {
  // The path buffer holds 256 characters: the directory, "\d3dx.dat" and the
  // terminator fit for a directory of up to 246 characters.
  const std::string base = dir_.path().string() + "/";
  // Keeps the filler lengths below positive, as the subtractions are unsigned and would wrap for a
  // longer scratch path.
  ASSERT_LT(base.size(), 200u);
  // 246 characters plus the 9 of "\d3dx.dat" and the terminator make exactly 256. One more makes
  // 257, which no longer fits.
  const std::string fits = base + std::string(246 - base.size(), 'f');
  const std::string tooLong = base + std::string(247 - base.size(), 'l');
  fs::create_directories(fits);
  // The directory that is too long exists as well, so its failure comes from the length and not
  // from a missing folder.
  fs::create_directories(tooLong);

  host::SetWindowsDirectory(fits);
  EXPECT_EQ(cache_.OpenCache(), S_OK);
  EXPECT_TRUE(cache_.IsOpen());
  cache_.CloseCache();
  EXPECT_TRUE(fs::exists(fits + "/d3dx.dat"));

  const struct {
    const char* name;
    std::string directory;
    HRESULT result;
  } cases[] = {{"no Windows directory", "", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
               {"247 characters", tooLong, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)},
               {"300 characters", base + std::string(300, 'x'), HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::SetWindowsDirectory(c.directory);
    EXPECT_EQ(cache_.OpenCache(), c.result);
    EXPECT_FALSE(cache_.IsOpen());
    CHelInfo hel;
    FillThreeRecords(&hel);
    // E_FAIL has two meanings for the caller's records: with no file open they are kept, as
    // checked below, while damage in an open file frees them.
    EXPECT_EQ(ReadHelInfo(&cache_, &hel), E_FAIL);
    EXPECT_EQ(WriteHelInfo(&cache_, &hel), E_FAIL);
    EXPECT_NE(hel.rgbInfo, nullptr) << "a read without a file leaves the records alone";
  }
  // The open must fail before it creates anything, so no file under a shortened name may turn up
  // here.
  EXPECT_TRUE(fs::is_empty(tooLong));
  // The cache is closed at this point, so these results also fix the order of the checks: a null
  // argument is reported before the missing file, which would give E_FAIL.
  EXPECT_EQ(ReadHelInfo(&cache_, nullptr), RESULT_NULL_POINTER);
  EXPECT_EQ(WriteHelInfo(&cache_, nullptr), E_INVALIDARG);
}

}  // namespace
