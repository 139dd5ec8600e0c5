/*
 * Checks the cache viewer end to end: a test builds a cache file in memory, often breaks it at a
 * known spot, runs the viewer over the bytes and inspects the report. Small helpers search the
 * reported tree by file offset, so tests can name chunks by the offsets the image builder hands
 * back. A parameterised suite pairs one kind of damage with the finding it must cause and checks
 * that other records are still decoded. Later tests cover nesting limits, unlinked chunks,
 * byte-by-byte mutation, the text output, and agreement between the header verdict and what the
 * cache layer does on opening the same file.
 */
#include "tools/cache_viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/surface_format_table.h"
#include "cache/cache_file.h"
#include "tests/support/cache_bytes.h"
#include "tests/support/scratch_folder.h"
#include "tools/cache_image_builder.h"
#include "tools/view_json.h"
#include "tools/view_text.h"
#include "tools/text_forms.h"

namespace cache_view {
namespace {

using cache_view_testing::BuildSoftwareCache;
using cache_view_testing::CacheImage;
using cache_view_testing::CapsPayload;
using cache_view_testing::Concat;
using cache_view_testing::DevicePayload;
using cache_view_testing::FormatPayload;
using cache_view_testing::kRoot;
using cache_view_testing::Packed;
using cache_view_testing::SoftwareCache;
using cache_view_testing::StructBytes;
using cache_view_testing::WordBytes;

CacheReport View(const std::vector<uint8_t>& file) { return ViewCache(file.data(), file.size()); }

// Gives the tags in the order the walk met the children. Next-sibling links must point down the
// file, so the chunk with the highest offset comes first.
std::vector<std::string> ChildTags(const ChunkReport& chunk) {
  std::vector<std::string> tags;
  for (const ChunkReport& child : chunk.children) tags.push_back(TagText(child.tag));
  return tags;
}

// Searches depth first and returns a pointer into the report, so the report must outlive the
// result. An offset matches at most one chunk, because the walk refuses to enter a chunk a second
// time. Null means the walk did not keep a chunk there, which tests on damaged files rely on.
const ChunkReport* FindChunk(const ChunkReport& chunk, uint32_t offset) {
  if (chunk.offset == offset) return &chunk;
  for (const ChunkReport& child : chunk.children) {
    if (const ChunkReport* found = FindChunk(child, offset)) return found;
  }
  return nullptr;
}

// Throws instead of using an ASSERT macro, because those need a function returning void and this
// one returns a reference. A chunk holding a different record type makes std::get throw as well,
// so either mistake fails the test. The reference points into the report and must not outlive it.
template <typename T>
const T& RecordAt(const CacheReport& report, uint32_t offset) {
  const ChunkReport* chunk = FindChunk(report.root, offset);
  if (chunk == nullptr) throw std::runtime_error("no chunk at " + std::to_string(offset));
  return std::get<T>(chunk->record);
}

// Counts the chunk passed in as well, so a call on the root gives one more than the number of
// linked chunks. The limits checked below add 1 for that reason.
size_t CountChunks(const ChunkReport& chunk) {
  size_t count = 1;
  for (const ChunkReport& child : chunk.children) count += CountChunks(child);
  return count;
}

std::string Findings(const CacheReport& report) {
  std::string text;
  for (const Damage& d : report.damage) {
    text += std::to_string(d.offset) + " chunk " + std::to_string(d.chunk) + " " + d.field + ": " +
            d.fault + "\n";
  }
  return text;
}

TEST(CacheViewerTest, FileWithOnlyAHeaderHasAnEmptyTree) {
  const CacheImage image;
  for (const std::vector<uint8_t>& file : {image.Bytes(), image.File()}) {
    // With the used end at 40 the layout scan has nothing to step over: it starts at 40, stops at
    // once and counts as complete. The root's first child is 0, so the walk ends without a finding
    // too.
    const CacheReport report = View(file);
    EXPECT_TRUE(report.header.valid);
    EXPECT_EQ(report.header.usedEnd, 40u);
    EXPECT_EQ(report.header.walkBound, 40u);
    EXPECT_TRUE(report.treeWalked);
    EXPECT_EQ(report.root.offset, 8u);
    EXPECT_TRUE(report.root.children.empty());
    EXPECT_TRUE(report.layoutComplete);
    EXPECT_TRUE(report.unreached.empty());
    EXPECT_TRUE(report.damage.empty()) << Findings(report);
  }
}

TEST(CacheViewerTest, FileShorterThanTheHeaderIsDamageWithoutATree) {
  const CacheImage image;
  // 39 is one byte short of the header. The viewer logs the size and stops before the scan and the
  // walk, which is why exactly one finding is expected.
  for (size_t size : {0u, 1u, 39u}) {
    const std::vector<uint8_t> file(image.Bytes().begin(), image.Bytes().begin() + size);
    const CacheReport report = View(file);
    EXPECT_FALSE(report.header.complete);
    EXPECT_FALSE(report.treeWalked);
    ASSERT_EQ(report.damage.size(), 1u);
    EXPECT_EQ(report.damage[0].field, "file size");
  }
}

TEST(CacheViewerTest, SoftwareRecordsDecodeWithTheirSharedFormat) {
  const SoftwareCache cache = BuildSoftwareCache();
  const CacheReport report = View(cache.image.File());
  ASSERT_TRUE(report.damage.empty()) << Findings(report);
  EXPECT_TRUE(report.layoutComplete);
  EXPECT_TRUE(report.unreached.empty());

  // Newest first, as the links run.
  EXPECT_EQ(ChildTags(report.root), std::vector<std::string>{"VER"});
  const ChunkReport& version = report.root.children[0];
  EXPECT_EQ(ChildTags(version), (std::vector<std::string>{"FMTS", "SW"}));
  const ChunkReport* software = FindChunk(report.root, cache.software);
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(ChildTags(*software), (std::vector<std::string>{"3DRF", "3D", "2D"}));
  EXPECT_EQ(software->depth, 2u);
  EXPECT_EQ(FindChunk(report.root, cache.caps)->depth, 3u);

  const auto& versionRecord = std::get<VersionRecord>(version.record);
  EXPECT_TRUE(versionRecord.thisLayer);
  EXPECT_EQ(versionRecord.version, 0x07000000u);

  const auto& caps = RecordAt<CapsRecord>(report, cache.caps);
  // The payload is the packed structure followed by a 4-byte name reference, so the packed part is
  // the payload less 4.
  EXPECT_EQ(caps.packedLength, FindChunk(report.root, cache.caps)->payloadLength - 4);
  EXPECT_EQ(caps.sizeField, 380u);
  // The size field at offset 0 is reported separately as sizeField and is not repeated here; the
  // first word listed is the one at offset 4.
  ASSERT_EQ(caps.nonZeroWords.size(), 2u);
  EXPECT_EQ(caps.nonZeroWords[0].offset, 4u);
  EXPECT_EQ(caps.nonZeroWords[1].offset, 64u);
  EXPECT_EQ(caps.nonZeroWords[1].value, 0x200u);
  // Present with target 0 means the reference was stored but names no string. Such a reference is
  // skipped when names are resolved, so it stays free of findings.
  EXPECT_TRUE(caps.name.present);
  EXPECT_EQ(caps.name.target, 0u);

  const auto& rgb = RecordAt<DeviceRecord>(report, cache.rgbDevice);
  ASSERT_EQ(rgb.formats.size(), 2u);
  EXPECT_EQ(rgb.formats[0].target, cache.formatZ16);
  EXPECT_EQ(rgb.formats[0].codeName, "FORMAT_Z16");
  EXPECT_EQ(rgb.formats[1].codeName, "FORMAT_R5G6B5");
  EXPECT_EQ(rgb.nonZeroWords.size(), 2u);
  const auto& ref = RecordAt<DeviceRecord>(report, cache.refDevice);
  ASSERT_EQ(ref.formats.size(), 1u);
  EXPECT_EQ(ref.formats[0].target, rgb.formats[1].target) << "both devices share one FMT chunk";
  EXPECT_FALSE(ref.formats[0].formatDamaged);

  const auto& z16 = RecordAt<FormatRecord>(report, cache.formatZ16);
  EXPECT_EQ(z16.code, FORMAT_Z16);
  EXPECT_EQ(z16.flagNames, std::vector<std::string>{"FMT_DEPTH"});
  // Eight words make up the 32-byte pixel format. Words 3 to 6 are unions in DDPIXELFORMAT, so
  // their names depend on the flags: word 5 is dwZBitMask for this depth format, but would hold
  // the green mask in an RGB one.
  ASSERT_EQ(z16.pixelFormat.size(), 8u);
  EXPECT_EQ(z16.pixelFormat[3].name, "dwZBufferBitDepth");
  EXPECT_EQ(z16.pixelFormat[3].value, 16u);
  EXPECT_EQ(z16.pixelFormat[5].name, "dwZBitMask");
  EXPECT_EQ(z16.pixelFormat[5].value, 0xFFFFu);
  EXPECT_FALSE(z16.differsFromTable);
  const auto& r5g6b5 = RecordAt<FormatRecord>(report, cache.formatR5G6B5);
  EXPECT_EQ(r5g6b5.flagNames, (std::vector<std::string>{"FMT_RGB", "FMT_RENDERABLE"}));
  EXPECT_EQ(r5g6b5.pixelFormat[4].name, "dwRBitMask");
  EXPECT_EQ(r5g6b5.pixelFormat[4].value, 0xF800u);
}

TEST(CacheViewerTest, OtherVersionsAreListedButNotDecoded) {
  CacheImage image;
  const uint32_t old = image.AddChild(kRoot, "VER", WordBytes(0x06000000u));
  const uint32_t oldSoftware = image.AddChild(old, "SW", {});
  // Not a record of ours: decoding it as one would report false damage.
  const uint32_t oldCaps = image.AddChild(oldSoftware, "2D", {0xFF, 0x01});
  const uint32_t older = image.AddChild(kRoot, "VER", WordBytes(0x07000000u));
  const uint32_t newer = image.AddChild(kRoot, "VER", WordBytes(0x07000000u));
  // The first four bytes read as 0x07000000 in little-endian order, the same number as the two
  // chunks before it. The fifth byte alone makes this a different version, so the payload length
  // is part of the match.
  const uint32_t longer = image.AddChild(kRoot, "VER", {0, 0, 0, 7, 0});
  const uint32_t foreign = image.AddChild(kRoot, "XTRA", {1, 2, 3});

  const CacheReport report = View(image.File());
  EXPECT_TRUE(report.damage.empty()) << Findings(report);
  EXPECT_EQ(ChildTags(report.root), (std::vector<std::string>{"XTRA", "VER", "VER", "VER", "VER"}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(FindChunk(report.root, foreign)->record));
  EXPECT_FALSE(RecordAt<VersionRecord>(report, longer).thisLayer);
  EXPECT_EQ(RecordAt<VersionRecord>(report, newer).shadowedBy, 0u);
  // The walk meets the higher offset first, so newer is remembered as the version in force and
  // older is marked as shadowed by it. The longer chunk is met before both but does not count,
  // since it is not this layer's version.
  EXPECT_EQ(RecordAt<VersionRecord>(report, older).shadowedBy, newer);
  EXPECT_FALSE(RecordAt<VersionRecord>(report, old).thisLayer);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(FindChunk(report.root, oldSoftware)->record));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(FindChunk(report.root, oldCaps)->record));
}

TEST(CacheViewerTest, HardwareAndStringSubtreesDecode) {
  CacheImage image;
  const uint32_t version = image.AddChild(kRoot, "VER", WordBytes(0x07000000u));
  const uint32_t strings = image.AddChild(version, "STRS", {});
  const uint32_t name = image.AddChild(strings, "STR", {'E', 'x', ' ', 'H', 'A', 'L', '"', 0x01});
  const uint32_t hardware = image.AddChild(version, "HW", {});
  // A GUID's first three fields are stored little-endian and its last eight bytes in order, so 22
  // DF 67 87 prints as 8767DF22, CC BA as BACC, and 89 69 stays 8969.
  const std::vector<uint8_t> guid = {0x22, 0xDF, 0x67, 0x87, 0xCC, 0xBA, 0xD1, 0x11,
                                     0x89, 0x69, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8};
  const uint32_t device = image.AddChild(hardware, "DEV", guid);
  const uint32_t mode = image.AddChild(
      device, "MODE", Concat(Concat(WordBytes(640), WordBytes(480)), WordBytes(16)));
  // HW is newer than STRS, so this reference is followed before the walk reaches the string. That
  // works because targets are checked against the chunk starts found by the earlier layout scan,
  // not against the chunks visited so far.
  const uint32_t caps = image.AddChild(mode, "2D", CapsPayload({{8, 0x5}}, name));
  const uint32_t tnl = image.AddChild(mode, "3DTL", DevicePayload({{4, 0x1}}, name, {0}));
  // A known kind out of place, and another program's kind: both left undecoded.
  const uint32_t stray = image.AddChild(hardware, "FMT", FormatPayload(FORMAT_Z16, 0x01));
  const uint32_t foreign = image.AddChild(mode, "OPTS", {9});

  const CacheReport report = View(image.File());
  EXPECT_TRUE(report.damage.empty()) << Findings(report);
  EXPECT_EQ(RecordAt<DeviceIdRecord>(report, device).guid, "{8767DF22-BACC-11D1-8969-00A0C90629A8}");
  const auto& modeRecord = RecordAt<ModeRecord>(report, mode);
  EXPECT_EQ(modeRecord.width, 640u);
  EXPECT_EQ(modeRecord.height, 480u);
  EXPECT_EQ(modeRecord.bitsPerPixel, 16u);
  EXPECT_EQ(RecordAt<StringRecord>(report, name).text, "Ex HAL\\\"\\x01");
  const auto& tnlRecord = RecordAt<DeviceRecord>(report, tnl);
  EXPECT_TRUE(tnlRecord.name.resolved);
  EXPECT_EQ(tnlRecord.name.text, "Ex HAL\\\"\\x01");
  ASSERT_EQ(tnlRecord.formats.size(), 1u);
  // A zero format reference keeps its place in the list but is not resolved, and it is not damage.
  EXPECT_EQ(tnlRecord.formats[0].target, 0u);
  EXPECT_EQ(RecordAt<CapsRecord>(report, caps).name.text, "Ex HAL\\\"\\x01");
  EXPECT_EQ(FindChunk(report.root, mode)->depth, 4u);
  EXPECT_EQ(FindChunk(report.root, tnl)->depth, 5u);

  const ChunkReport* strayChunk = FindChunk(report.root, stray);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(strayChunk->record));
  ASSERT_EQ(strayChunk->notes.size(), 1u);
  EXPECT_NE(strayChunk->notes[0].find("belongs under FMTS"), std::string::npos);
  EXPECT_EQ(FindChunk(report.root, foreign)->notes, std::vector<std::string>{"not a kind of this layer"});
}

// One damaged place in the standard software cache: the finding expected
// there, and the rest of the tree is still read.
struct Expected {
  uint32_t offset;
  // The chunk whose record or link is at fault, or 0 when the finding belongs to the file as a
  // whole, as with the signature and the used end.
  uint32_t chunk;
  std::string field;
  std::string fault;  // a part of the fault's text
};

// The function breaks the cache in place and returns the finding to expect. It has to run against
// a built cache, because the expected offsets depend on where the builder put the chunks.
struct DamageCase {
  const char* name;
  std::function<Expected(SoftwareCache&)> damage;
};

// A device record of the null rasterizer, newest under SW.
uint32_t AddNullDevice(SoftwareCache& cache, const std::vector<uint8_t>& payload) {
  return cache.image.AddChild(cache.software, "3DNL", payload);
}

const DamageCase kDamageCases[] = {
    {"BadSignature",
     [](SoftwareCache& cache) {
       cache.image.SetByte(3, 'Y');
       return Expected{3, 0, "signature", "byte 3 is 0x59 where 0x58 belongs"};
     }},
    {"UsedEndPastTheFile",
     [](SoftwareCache& cache) {
       // The used end is the header word at 24. Once it is unusable the viewer skips the layout
       // scan and follows links up to the end of the file instead, so the tree can still be read.
       cache.image.SetWord(24, 8192);
       return Expected{24, 0, "used end", "8192 is past the file's 4096 bytes"};
     }},
    {"PayloadLengthPastTheUsedEnd",
     [](SoftwareCache& cache) {
       // Adding the 16-byte chunk header to this length wraps to 0 in 32 bits, so a check on the
       // sum would let it pass. The viewer compares the length with the space left instead. The
       // chunk is then left out of the tree, and its finding stands without a chunk to mark.
       cache.image.SetWord(cache.caps + 12, 0xFFFFFFF0u);
       return Expected{cache.caps + 12, cache.caps, "payload length", "reaches past the used end"};
     }},
    {"SiblingCycle",
     [](SoftwareCache& cache) {
       // The 2D chunk is the last in its chain and the reference device lies above it in the file,
       // so this link would close a loop. The rule that siblings point down catches it before the
       // target is looked at.
       cache.image.SetWord(cache.caps + 8, cache.refDevice);
       return Expected{cache.caps + 8, cache.caps, "next sibling", "is not below the chunk holding it"};
     }},
    {"FirstChildPointingDown",
     [](SoftwareCache& cache) {
       cache.image.SetWord(cache.software + 4, cache.version);
       return Expected{cache.software + 4, cache.software, "first child", "is not above the chunk holding it"};
     }},
    {"LinkIntoTheMiddleOfAChunk",
     [](SoftwareCache& cache) {
       // This target is below the holder, so the ordering rule accepts it. Only the list of chunk
       // starts from the layout scan shows that it lands 4 bytes inside the caps chunk.
       cache.image.SetWord(cache.rgbDevice + 8, cache.caps + 4);
       return Expected{cache.rgbDevice + 8, cache.rgbDevice, "next sibling",
                       "is not the start of a chunk; it lies inside the chunk at " + std::to_string(cache.caps)};
     }},
    {"ChunkLinkedUnderTwoParents",
     [](SoftwareCache& cache) {
       // FMTS is newer than SW, so its subtree is walked first.
       cache.image.SetWord(cache.formatZ16 + 4, cache.rgbDevice);
       return Expected{cache.refDevice + 8, cache.refDevice, "next sibling", "is already in the tree"};
     }},
    {"TruncatedPackedCaps",
     [](SoftwareCache& cache) {
       const std::vector<uint8_t> packed = Packed(StructBytes(380, {{0, 380}, {100, 7}}));
       const std::vector<uint8_t> cut(packed.begin(), packed.begin() + 20);
       const uint32_t caps = cache.image.AddChild(cache.software, "2D", cut);
       // The payload starts 16 bytes into the chunk and is cut to 20 bytes, so the finding sits at
       // 36, just past the last byte present.
       return Expected{caps + 16 + 20, caps, "packed DDCAPS", "end after 20 bytes, before the 380 bytes"};
     }},
    {"CapsWithExtraBytes",
     [](SoftwareCache& cache) {
       const uint32_t caps = cache.image.AddChild(cache.software, "2D", Concat(CapsPayload({}), {1, 2}));
       const uint32_t end = caps + 16 + static_cast<uint32_t>(CapsPayload({}).size());
       return Expected{end, caps, "record end", "2 bytes follow the name reference"};
     }},
    {"DeviceRecordWithStrayBytes",
     [](SoftwareCache& cache) {
       const std::vector<uint8_t> good = DevicePayload({}, 0, {cache.formatZ16});
       const uint32_t device = AddNullDevice(cache, Concat(good, {0xAA, 0xBB, 0xCC}));
       return Expected{device + 16 + static_cast<uint32_t>(good.size()), device, "format references",
                       "3 stray bytes"};
     }},
    {"FormatTooShort",
     [](SoftwareCache& cache) {
       // Five bytes cannot hold the 4-byte code and 4-byte flags, so the fault is placed at the
       // length field, 12 bytes into the chunk.
       const uint32_t format = cache.image.AddChild(cache.formats, "FMT", {4, 0, 0, 0, 0x24});
       AddNullDevice(cache, DevicePayload({}, 0, {format}));
       return Expected{format + 12, format, "payload length", "8 bytes of code and flags"};
     }},
    {"FormatWithWrongPixelFormatSize",
     [](SoftwareCache& cache) {
       const uint32_t format = cache.image.AddChild(
           cache.formats, "FMT", FormatPayload(FORMAT_Z16, 0x01, StructBytes(32, {{0, 28}, {4, 0x400}})));
       // Offset 24 is the 16-byte chunk header plus 8 bytes of code and flags, where the packed
       // pixel format begins.
       return Expected{format + 24, format, "DDPIXELFORMAT size field", "unpacks to 28, expected 32"};
     }},
    {"FormatReferencePastTheUsedEnd",
     [](SoftwareCache& cache) {
       const uint32_t device = AddNullDevice(cache, DevicePayload({}, 0, {0, 100000}));
       // After the packed structure come the 4-byte name reference and then the format references.
       // The second one, holding 100000, is therefore 4 + 4 = 8 bytes further on.
       const uint32_t field = device + 16 + static_cast<uint32_t>(Packed(StructBytes(236, {})).size()) + 8;
       return Expected{field, device, "format reference", "100000 lies past the used end"};
     }},
    {"FormatReferenceToAnotherKind",
     [](SoftwareCache& cache) {
       // The caps chunk is whole and properly aligned with the layout, so the target check passes
       // and the tag comparison is what reports it.
       const uint32_t device = AddNullDevice(cache, DevicePayload({}, 0, {cache.caps}));
       const uint32_t field = device + 16 + static_cast<uint32_t>(Packed(StructBytes(236, {})).size()) + 4;
       return Expected{field, device, "format reference", "is a 2D chunk, not FMT"};
     }},
    {"NameReferenceToAnotherKind",
     [](SoftwareCache& cache) {
       const uint32_t device = AddNullDevice(cache, DevicePayload({}, cache.formatZ16, {}));
       const uint32_t field = device + 16 + static_cast<uint32_t>(Packed(StructBytes(236, {})).size());
       return Expected{field, device, "name reference", "is a FMT chunk, not STR"};
     }},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a parameter. It
// must stay in the namespace of DamageCase.
void PrintTo(const DamageCase& damageCase, std::ostream* out) { *out << damageCase.name; }

class CacheDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(CacheDamageTest, IsReportedAtItsPlaceAndTheRestIsRead) {
  SoftwareCache cache = BuildSoftwareCache();
  const Expected expected = GetParam().damage(cache);
  const CacheReport report = View(cache.image.File());

  bool found = false;
  for (const Damage& d : report.damage) {
    if (d.offset == expected.offset && d.chunk == expected.chunk && d.field == expected.field &&
        d.fault.find(expected.fault) != std::string::npos) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << "expected at " << expected.offset << " chunk " << expected.chunk << " "
                     << expected.field << ": " << expected.fault << "\nfound:\n"
                     << Findings(report);
  // Skipped when the finding is for the file, or when the fault kept the chunk out of the tree.
  if (const ChunkReport* chunk = FindChunk(report.root, expected.chunk)) {
    EXPECT_TRUE(chunk->damaged);
  }
  // The damage is local: the version chunk and the FMT pool are still read.
  ASSERT_TRUE(report.treeWalked);
  EXPECT_TRUE(RecordAt<VersionRecord>(report, cache.version).thisLayer);
  EXPECT_EQ(RecordAt<FormatRecord>(report, cache.formatZ16).codeName, "FORMAT_Z16");
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CacheDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(CacheViewerTest, DamagedFormatShowsThroughTheDeviceThatUsesIt) {
  SoftwareCache cache = BuildSoftwareCache();
  const uint32_t format = cache.image.AddChild(cache.formats, "FMT", {4, 0, 0, 0, 0x24, 0, 0});
  const uint32_t device = AddNullDevice(cache, DevicePayload({}, 0, {format, cache.formatZ16}));
  const CacheReport report = View(cache.image.File());
  const auto& record = RecordAt<DeviceRecord>(report, device);
  ASSERT_EQ(record.formats.size(), 2u);
  EXPECT_TRUE(record.formats[0].formatDamaged);
  EXPECT_FALSE(record.formats[1].formatDamaged);
  // Reached from the device and from its pool, the fault is listed once.
  EXPECT_EQ(report.damage.size(), 1u) << Findings(report);
}

TEST(CacheViewerTest, DeepNestingIsCutOffAndReported) {
  CacheImage image;
  uint32_t parent = kRoot;
  for (uint32_t i = 0; i < kMaxDepth + 10; ++i) parent = image.AddChild(parent, "NEST", {});
  const CacheReport report = View(image.File());
  ASSERT_EQ(report.damage.size(), 1u) << Findings(report);
  EXPECT_NE(report.damage[0].fault.find("nesting deeper than"), std::string::npos);
  // Chunks at depths 1 to 64 are kept and the root adds one, giving 65. Of the 74 chunks built,
  // the 10 below the cut are in the layout but not visited, so they also count as unreached.
  EXPECT_EQ(CountChunks(report.root), kMaxDepth + 1);
  EXPECT_EQ(report.unreached.size(), 10u);
}

TEST(CacheViewerTest, AppendedButUnlinkedChunksAreListedAsUnreached) {
  SoftwareCache cache = BuildSoftwareCache();
  // Append places the chunk inside the used end without linking it. No link is wrong, so this is
  // listed as unreached and not as damage.
  const uint32_t orphan = cache.image.Append("3DNL", DevicePayload({}, 0, {}));
  const CacheReport report = View(cache.image.File());
  EXPECT_TRUE(report.damage.empty()) << Findings(report);
  EXPECT_EQ(report.unreached, std::vector<uint32_t>{orphan});
}

// Every single-byte change of a good file: whatever it breaks, the
// view ends, stays inside the file and renders.
TEST(CacheViewerTest, AnySingleByteDamageIsSurvived) {
  const SoftwareCache cache = BuildSoftwareCache();
  const std::vector<uint8_t> good = cache.image.File();
  for (uint32_t offset = 0; offset < cache.image.UsedEnd(); ++offset) {
    // The fixed values may equal the byte already there, but flipping the lowest bit is sure to
    // change it.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}, static_cast<uint8_t>(good[offset] ^ 1)}) {
      std::vector<uint8_t> file = good;
      file[offset] = value;
      const CacheReport report = View(file);
      // Equality is allowed because a finding about data that ends too soon is placed just past
      // the last byte.
      for (const Damage& d : report.damage) ASSERT_LE(d.offset, file.size()) << d.fault;
      if (report.treeWalked) {
        // A chunk takes at least its 16-byte header, so a walk bounded at 4096 can link no more
        // than 256 chunks, plus the root.
        ASSERT_LE(CountChunks(report.root), report.header.walkBound / 16 + 1);
      }
      std::ostringstream text;
      WriteText(report, "mutated", text);
      ASSERT_FALSE(ToJson(report, "mutated").dump().empty());
    }
  }
}

TEST(CacheViewerTest, TextShowsTheTreeAndPlacesTheDamage) {
  SoftwareCache cache = BuildSoftwareCache();
  // The same sibling loop as in the damage cases; the text must show it as a single finding.
  cache.image.SetWord(cache.caps + 8, cache.refDevice);
  std::ostringstream out;
  WriteText(View(cache.image.File()), "d3dx.dat", out);
  const std::string text = out.str();
  for (const std::string& expected : {
           std::string("        40     1        4    VER  version 0x07000000, this layer's\n"),
           std::string("        60     2        0      SW\n"),
           std::string("FMT  FORMAT_Z16, flags 0x01 FMT_DEPTH; pixel format packed in"),
           std::string("dwSize 32, dwFlags 0x400 (DDPF_ZBUFFER), dwZBufferBitDepth 16, dwZBitMask 0xFFFF\n"),
           std::string("format reference " + std::to_string(cache.formatZ16) + " FMT FORMAT_Z16\n"),
           std::string("2D  DDCAPS packed in"),
           std::string("[damaged]"),
           std::string("damage: 1 finding\n  at offset " + std::to_string(cache.caps + 8) + " (chunk " +
                       std::to_string(cache.caps) + ", next sibling): " +
                       std::to_string(cache.refDevice) + " is not below the chunk holding it"),
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
  }
}

// The verdict on a header is what the layer does with the file: each image
// is opened by the layer, for writing and read-only, and the viewer must say
// what happened. Opened for writing the file is mapped in whole pages, so a
// used end in the page that holds the file's end is kept; a read-only
// mapping ends with the file.
TEST(CacheViewerVerdict, IsWhatTheLayerDoesOnOpen) {
  struct Case {
    const char* name;
    size_t size;
    uint32_t usedEnd;
  };
  const Case cases[] = {
      {"inside the file", 4096, 396},
      {"at the end of a file that is no whole page", 4000, 4000},
      {"in the last page, past the end of the file", 4000, 4096},
      {"past the last page", 4000, 4097},
      {"a page past the file", 4096, 8192},
      {"inside the header", 4096, 39},
  };
  const test_support::ScratchFolder dir("cache_viewer_verdict");
  const std::string path = (dir / "d3dx.dat").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("used end ") + c.name);
    const std::vector<uint8_t> image = cache_bytes::EmptyCache(c.size, c.usedEnd);
    const CacheReport report = View(image);

    ASSERT_TRUE(test_support::WriteFileBytes(path, image));
    {
      CCacheFile cache;
      cache.Open(path.c_str());
      cache.Close();
    }
    const std::vector<uint8_t> after = test_support::ReadFileBytes(path);
    // Opening for writing starts a rejected file afresh, so an unchanged 40-byte header is taken
    // as the sign that the layer accepted it.
    const bool kept = after.size() >= 40 && std::equal(image.begin(), image.begin() + 40, after.begin());
    EXPECT_EQ(report.header.valid, kept);

    // The first open may have rewritten the file, so the original bytes are put back before the
    // read-only open is judged. With 4000 bytes and a used end of 4096 the two verdicts differ:
    // valid for writing, not valid read-only.
    ASSERT_TRUE(test_support::WriteFileBytes(path, image));
    CCacheFile reader;
    EXPECT_EQ(report.header.validReadOnly, reader.OpenReadOnly(path.c_str()) == S_OK);
    reader.Close();
  }
}

}  // namespace
}  // namespace cache_view
