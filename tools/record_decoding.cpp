/*
 * Decodes the payloads of a capability cache's chunks into records for display. A decoder walks
 * its PayloadView with a cursor bounded by payload.end. Caps, device and format records hold a
 * packed structure, which UnpackStruct expands into a local buffer of fixed size; the number of
 * packed bytes used tells where the next field begins. Damage goes to the FindingLog with its
 * place in the file. Decoders returning Record give std::monostate when the main content cannot be
 * read, and otherwise a record that may be incomplete.
 */
#include "tools/record_decoding.h"

#include <cstddef>
#include <cstring>

#include "cache/coding.h"
#include "cache/zero_packing.h"
#include "base/surface_format_table.h"
#include "platform/platform.h"
#include "tools/text_forms.h"

namespace cache_view {

// The records are laid out at these sizes whatever the platform's headers
// say; a platform whose structures differ could not share the file.
static_assert(sizeof(DDCAPS) == kDDCapsSize, "DDCAPS is stored at 380 bytes");
static_assert(sizeof(D3DDEVICEDESC7) == kDeviceDescSize, "D3DDEVICEDESC7 is stored at 236 bytes");
static_assert(sizeof(DDPIXELFORMAT) == kPixelFormatSize, "DDPIXELFORMAT is stored at 32 bytes");

namespace {

// Offset of the length field from the start of the chunk, so that a finding about a wrong length
// points at that field and not at the payload.
constexpr uint32_t kPayloadLengthField = 12;

// Unpacks the `size` bytes of the structure `name` from the packed data at
// `from`, which may use the rest of the payload. When the packed data run
// out first, reports it and returns false.
bool UnpackStruct(const PayloadView& payload, const uint8_t* from, const char* name, uint8_t* out,
                  uint32_t size, uint32_t* consumed, FindingLog& log) {
  // A separate DWORD, because on Windows that is a different type from uint32_t and its address
  // could not be passed in place of the other.
  DWORD used = 0;
  const HRESULT result =
      UnpackZeroSuppressed(out, size, from, static_cast<DWORD>(payload.end - from), &used);
  *consumed = used;
  if (SUCCEEDED(result)) return true;
  log.Add(payload.FileOffset(payload.end), payload.chunk, std::string("packed ") + name,
          "the packed data end after " + std::to_string(payload.end - from) + " bytes, before the " +
              std::to_string(size) + " bytes of a " + name + " are produced");
  return false;
}

// Lists the 32-bit words that are not zero, each with its byte offset in the structure. The loop
// takes whole words only: for the 380 bytes of DDCAPS from offset 4 it looks at offsets 4 to 376,
// which are 94 words.
std::vector<StructWord> NonZeroWords(const uint8_t* block, uint32_t size, uint32_t from) {
  std::vector<StructWord> words;
  for (uint32_t at = from; at + 4 <= size; at += 4) {
    const uint32_t value = coding::DecodeFixed32(block + at);
    if (value != 0) words.push_back({at, value});
  }
  return words;
}

// For payloads whose length itself is wrong for the kind of chunk; the finding gives the actual
// length and then the rule it breaks.
void FaultPayloadLength(const PayloadView& payload, const std::string& fault, FindingLog& log) {
  log.Add(payload.chunk + kPayloadLengthField, payload.chunk, "payload length",
          std::to_string(payload.Length()) + " bytes; " + fault);
}

// Reads the name reference at `at`. Returns the cursor after it, or null
// (with a finding) when fewer than 4 bytes are left.
const uint8_t* ReadNameReference(const PayloadView& payload, const uint8_t* at, const char* after,
                                 NameReference* name, FindingLog& log) {
  // Works on a copy of the position, so that at still marks the start of the field for the finding
  // and for fieldOffset.
  const uint8_t* cursor = at;
  uint32_t target = 0;
  if (!coding::GetFixed32(&cursor, payload.end, &target)) {
    log.Add(payload.FileOffset(at), payload.chunk, "name reference",
            "only " + std::to_string(payload.end - at) + " bytes follow the packed " + after +
                ", where the 4-byte name reference belongs");
    return nullptr;
  }
  // Set only once all 4 bytes were read. After a failure the caller's record keeps its earlier
  // state, and the null return tells the caller that nothing behind it can be placed.
  name->present = true;
  name->fieldOffset = payload.FileOffset(at);
  name->target = target;
  return cursor;
}

struct FlagName {
  uint32_t bit;
  const char* name;
};

// Format flags as the layer stores them in FMT records.
constexpr FlagName kFormatFlags[] = {
    {0x01, "FMT_DEPTH"}, {0x02, "FMT_STENCIL"},   {0x04, "FMT_RGB"},
    {0x08, "FMT_BUMP"},  {0x10, "FMT_LUMINANCE"}, {0x20, "FMT_RENDERABLE"},
};

constexpr FlagName kPixelFormatFlags[] = {
    {DDPF_ALPHAPIXELS, "DDPF_ALPHAPIXELS"},
    {DDPF_ALPHA, "DDPF_ALPHA"},
    {DDPF_FOURCC, "DDPF_FOURCC"},
    {DDPF_PALETTEINDEXED4, "DDPF_PALETTEINDEXED4"},
    {DDPF_PALETTEINDEXED8, "DDPF_PALETTEINDEXED8"},
    {DDPF_RGB, "DDPF_RGB"},
    {DDPF_ZBUFFER, "DDPF_ZBUFFER"},
    {DDPF_ZPIXELS, "DDPF_ZPIXELS"},
    {DDPF_STENCILBUFFER, "DDPF_STENCILBUFFER"},
    {DDPF_LUMINANCE, "DDPF_LUMINANCE"},
    {DDPF_BUMPLUMINANCE, "DDPF_BUMPLUMINANCE"},
    {DDPF_BUMPDUDV, "DDPF_BUMPDUDV"},
};

// Names the set bits in the order of the table and collects the others in unnamed, which may be
// null when the caller has no use for them. With kFormatFlags, 0x45 gives FMT_DEPTH and FMT_RGB
// and leaves 0x40. Taking the table as an array reference keeps its length known.
template <size_t N>
std::vector<std::string> NamesOf(const FlagName (&table)[N], uint32_t flags, uint32_t* unnamed) {
  std::vector<std::string> names;
  uint32_t rest = flags;
  for (const FlagName& entry : table) {
    if ((flags & entry.bit) != 0) {
      names.push_back(entry.name);
      // Clears the bit in the copy alone; the tests go on against the full flags.
      rest &= ~entry.bit;
    }
  }
  if (unnamed != nullptr) *unnamed = rest;
  return names;
}

// Names of the five union members after dwFourCC, in memory order.
struct UnionNames {
  const char* count;
  const char* masks[4];
};

// The platform structure's layout, checked here because the names below are
// given by position.
static_assert(offsetof(DDPIXELFORMAT, dwFourCC) == 8, "DDPIXELFORMAT layout");
static_assert(offsetof(DDPIXELFORMAT, dwRGBBitCount) == 12, "DDPIXELFORMAT layout");
static_assert(offsetof(DDPIXELFORMAT, dwRBitMask) == 16, "DDPIXELFORMAT layout");
static_assert(offsetof(DDPIXELFORMAT, dwGBitMask) == 20, "DDPIXELFORMAT layout");
static_assert(offsetof(DDPIXELFORMAT, dwBBitMask) == 24, "DDPIXELFORMAT layout");
static_assert(offsetof(DDPIXELFORMAT, dwRGBAlphaBitMask) == 28, "DDPIXELFORMAT layout");

// YUV formats are not among the layer's flags but do occur in the file.
constexpr uint32_t kPixelFormatYuv = 0x200;

// The members share their memory between several meanings, so the flags decide which names fit.
// The first matching test wins, which makes the order matter when several flags are set: depth or
// stencil, then bump, luminance, YUV or FOURCC, and last the RGB names.
UnionNames UnionNamesFor(uint32_t flags) {
  if ((flags & (DDPF_ZBUFFER | DDPF_STENCILBUFFER)) != 0) {
    return {"dwZBufferBitDepth", {"dwStencilBitDepth", "dwZBitMask", "dwStencilBitMask", "dwRGBZBitMask"}};
  }
  if ((flags & DDPF_BUMPDUDV) != 0) {
    return {"dwBumpBitCount",
            {"dwBumpDuBitMask", "dwBumpDvBitMask", "dwBumpLuminanceBitMask", "dwRGBAlphaBitMask"}};
  }
  if ((flags & DDPF_LUMINANCE) != 0) {
    return {"dwLuminanceBitCount",
            {"dwLuminanceBitMask", "dwGBitMask", "dwBBitMask", "dwLuminanceAlphaBitMask"}};
  }
  if ((flags & (DDPF_FOURCC | kPixelFormatYuv)) != 0) {
    return {"dwYUVBitCount", {"dwYBitMask", "dwUBitMask", "dwVBitMask", "dwYUVAlphaBitMask"}};
  }
  // Even among the RGB names two members vary. DDPF_RGB with DDPF_ZPIXELS gives dwRGBBitCount as
  // the count and dwRGBZBitMask as the fourth mask.
  const char* fourth = (flags & DDPF_ZPIXELS) != 0 ? "dwRGBZBitMask" : "dwRGBAlphaBitMask";
  // The alpha depth applies when DDPF_ALPHA is set and DDPF_RGB is not; with both set the count is
  // the RGB one.
  const char* count = (flags & (DDPF_ALPHA | DDPF_RGB)) == DDPF_ALPHA ? "dwAlphaBitDepth" : "dwRGBBitCount";
  return {count, {"dwRBitMask", "dwGBitMask", "dwBBitMask", fourth}};
}

}  // namespace

std::vector<std::string> FormatFlagNames(uint32_t flags, uint32_t* unnamed) {
  return NamesOf(kFormatFlags, flags, unnamed);
}

// Needs 32 readable bytes in the stored form, not a platform structure. The flags at offset 4 are
// read first because they select the names of the members from offset 12 on.
std::vector<NamedValue> PixelFormatMembers(const uint8_t* bytes) {
  const uint32_t flags = coding::DecodeFixed32(bytes + 4);
  const UnionNames names = UnionNamesFor(flags);
  // The size must stay the first element, as DecodeFormat checks it by position.
  std::vector<NamedValue> members = {
      {"dwSize", coding::DecodeFixed32(bytes)},
      {"dwFlags", flags},
      {"dwFourCC", coding::DecodeFixed32(bytes + 8)},
      {names.count, coding::DecodeFixed32(bytes + 12)},
  };
  // The four masks follow at offsets 16, 20, 24 and 28, which ends the structure at 32 bytes.
  for (int i = 0; i < 4; ++i) {
    members.push_back({names.masks[i], coding::DecodeFixed32(bytes + 16 + 4 * i)});
  }
  return members;
}

// Takes the version from a payload of exactly 4 bytes. Any other length is recorded in
// payloadLength but leaves version and thisLayer at their defaults, and no finding is made here.
VersionRecord DecodeVersion(const PayloadView& payload) {
  VersionRecord record;
  record.payloadLength = payload.Length();
  const uint8_t* cursor = payload.begin;
  if (payload.Length() == 4 && coding::GetFixed32(&cursor, payload.end, &record.version)) {
    record.thisLayer = record.version == kLayerVersion;
  }
  return record;
}

// A container has no payload of its own, so unexpected bytes are reported but do not keep the
// record from being returned.
ContainerRecord DecodeContainer(const PayloadView& payload, uint32_t tag, FindingLog& log) {
  if (payload.Length() != 0) {
    FaultPayloadLength(payload, "the payload of a " + TagText(tag) + " chunk is empty", log);
  }
  return {};
}

// The payload is a packed DDCAPS followed by a 4-byte name reference and nothing more. If the
// structure cannot be unpacked there is no record, since the place of the reference is then
// unknown too.
Record DecodeCaps(const PayloadView& payload, FindingLog& log) {
  uint8_t caps[kDDCapsSize];
  uint32_t packed = 0;
  if (!UnpackStruct(payload, payload.begin, "DDCAPS", caps, kDDCapsSize, &packed, log)) {
    return std::monostate{};
  }
  CapsRecord record;
  record.packedLength = packed;
  record.sizeField = coding::DecodeFixed32(caps);
  // Starts at offset 4 because the first word is the size, which sizeField already holds.
  record.nonZeroWords = NonZeroWords(caps, kDDCapsSize, 4);
  // A wrong size value is reported and decoding goes on: the name reference is found by the packed
  // length, not by this field.
  if (record.sizeField != kDDCapsSize) {
    log.Add(payload.FileOffset(payload.begin), payload.chunk, "DDCAPS size field",
            "unpacks to " + std::to_string(record.sizeField) + ", expected 380");
  }
  const uint8_t* end = ReadNameReference(payload, payload.begin + packed, "DDCAPS", &record.name, log);
  // A null end means that ReadNameReference has already reported the missing bytes, so no second
  // finding is made.
  if (end != nullptr && end != payload.end) {
    log.Add(payload.FileOffset(end), payload.chunk, "record end",
            std::to_string(payload.end - end) +
                " bytes follow the name reference, where a 2D record ends");
  }
  return record;
}

Record DecodeDevice(const PayloadView& payload, FindingLog& log) {
  uint8_t desc[kDeviceDescSize];
  uint32_t packed = 0;
  if (!UnpackStruct(payload, payload.begin, "D3DDEVICEDESC7", desc, kDeviceDescSize, &packed, log)) {
    return std::monostate{};
  }
  DeviceRecord record;
  record.packedLength = packed;
  // Starts at offset 0, as D3DDEVICEDESC7 has no size member in front that would need to be left
  // out.
  record.nonZeroWords = NonZeroWords(desc, kDeviceDescSize, 0);
  const uint8_t* cursor =
      ReadNameReference(payload, payload.begin + packed, "D3DDEVICEDESC7", &record.name, log);
  // The format references begin after the name, so without it none can follow; what was unpacked
  // is still returned.
  if (cursor == nullptr) return record;
  // The references have no stored count and fill the rest of the payload. With 10 bytes left the
  // loop takes two and leaves 2 stray bytes for the finding below. Its condition ensures that
  // GetFixed32 has its 4 bytes.
  while (payload.end - cursor >= 4) {
    FormatReference reference;
    reference.fieldOffset = payload.FileOffset(cursor);
    coding::GetFixed32(&cursor, payload.end, &reference.target);
    record.formats.push_back(reference);
  }
  if (cursor != payload.end) {
    log.Add(payload.FileOffset(cursor), payload.chunk, "format references",
            std::to_string(payload.end - cursor) +
                " stray bytes after the last whole format reference");
  }
  return record;
}

// An FMT payload starts with the code and the flags, 4 bytes each and not packed; the packed
// DDPIXELFORMAT begins at byte 8.
Record DecodeFormat(const PayloadView& payload, FindingLog& log) {
  FormatRecord record;
  const uint8_t* cursor = payload.begin;
  uint32_t code = 0;
  if (!coding::GetFixed32(&cursor, payload.end, &code) ||
      !coding::GetFixed32(&cursor, payload.end, &record.flags)) {
    FaultPayloadLength(
        payload, "an FMT record needs 8 bytes of code and flags before its packed pixel format", log);
    return std::monostate{};
  }
  record.code = static_cast<int32_t>(code);
  // Kept beyond the name lookup, because the entry's pixel format is compared with the stored one
  // at the end. It is null for a code that the table lacks.
  const SurfaceFormatEntry* entry = FindSurfaceFormatByCode(record.code);
  if (entry != nullptr) {
    record.codeName = entry->name;
  } else if (record.code == FORMAT_NONE) {
    record.codeName = "FORMAT_NONE";
  } else {
    record.codeName = "unknown code " + std::to_string(record.code);
  }
  record.flagNames = FormatFlagNames(record.flags, &record.unnamedFlags);

  uint8_t pixelFormat[kPixelFormatSize];
  uint32_t packed = 0;
  // Unlike the caps and device decoders, this returns the record even when unpacking fails, since
  // the code and flags are already known and worth showing.
  if (!UnpackStruct(payload, cursor, "DDPIXELFORMAT", pixelFormat, kPixelFormatSize, &packed, log)) {
    return record;
  }
  record.packedLength = packed;
  // Bytes left behind the packed structure are counted in the record, not reported as a finding.
  // Both numbers are measured from the cursor, so the 8 bytes before it do not count.
  record.ignoredBytes = static_cast<uint32_t>(payload.end - cursor) - packed;
  record.pixelFormat = PixelFormatMembers(pixelFormat);
  record.pixelFormatFlagNames = NamesOf(kPixelFormatFlags, coding::DecodeFixed32(pixelFormat + 4), nullptr);
  if (record.pixelFormat[0].value != kPixelFormatSize) {
    log.Add(payload.FileOffset(cursor), payload.chunk, "DDPIXELFORMAT size field",
            "unpacks to " + std::to_string(record.pixelFormat[0].value) + ", expected 32");
  }
  // Compares all 32 bytes, so a difference in any member counts, the size included. Without a
  // table entry there is nothing to compare and the result is false.
  record.differsFromTable =
      entry != nullptr && std::memcmp(&entry->pixelFormat, pixelFormat, kPixelFormatSize) != 0;
  return record;
}

// The length must be exactly 16, which also guarantees GuidText the bytes of a whole GUID.
Record DecodeDeviceId(const PayloadView& payload, FindingLog& log) {
  if (payload.Length() != 16) {
    FaultPayloadLength(payload, "a DEV chunk holds a 16-byte GUID", log);
    return std::monostate{};
  }
  return DeviceIdRecord{GuidText(payload.begin)};
}

Record DecodeMode(const PayloadView& payload, FindingLog& log) {
  ModeRecord record;
  const uint8_t* cursor = payload.begin;
  // The length is tested first, so a longer payload is refused as well as a shorter one. The
  // fields are then read in their stored order, each call moving the cursor on by 4 bytes.
  if (payload.Length() != 12 || !coding::GetFixed32(&cursor, payload.end, &record.width) ||
      !coding::GetFixed32(&cursor, payload.end, &record.height) ||
      !coding::GetFixed32(&cursor, payload.end, &record.bitsPerPixel)) {
    FaultPayloadLength(payload, "a MODE chunk holds width, height and bits per pixel, 12 bytes", log);
    return std::monostate{};
  }
  return record;
}

// Takes the payload whole, whatever its length, and makes no finding; the bytes go through
// EscapeBytes before they are shown.
StringRecord DecodeString(const PayloadView& payload) {
  return StringRecord{EscapeBytes(payload.begin, payload.end)};
}

}  // namespace cache_view
