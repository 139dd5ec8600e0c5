// Decoders for the payloads of the chunk kinds this layer knows.
//
// Each works on one payload, reads every field through a cursor bounded by
// the payload's end, and reports faults with their file offsets. They never
// follow a reference: the records hold the raw chunk offsets, and the
// viewer, which knows the whole file, resolves them.
#ifndef TOOLS_RECORD_DECODING_H_
#define TOOLS_RECORD_DECODING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cache/cache_file.h"  // the layout's constants only; its I/O locks the file
#include "tools/view_model.h"

namespace cache_view {

// The sizes at which the layer stores its platform structures.
constexpr uint32_t kDDCapsSize = 380;
constexpr uint32_t kDeviceDescSize = 236;
constexpr uint32_t kPixelFormatSize = 32;
// The payload of this layer's VER chunk, read as a u32 (bytes 00 00 00 07).
constexpr uint32_t kLayerVersion = CCacheFile::kLayerVersion;

// One payload inside the file.
struct PayloadView {
  uint32_t chunk = 0;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;

  uint32_t Length() const { return static_cast<uint32_t>(end - begin); }
  // The file offset of a byte of the payload (or of its end).
  uint32_t FileOffset(const uint8_t* at) const {
    return chunk + 16 + static_cast<uint32_t>(at - begin);
  }
};

VersionRecord DecodeVersion(const PayloadView& payload);
// SW, HW, STRS, FMTS: a payload is a fault, the record is kept.
ContainerRecord DecodeContainer(const PayloadView& payload, uint32_t tag, FindingLog& log);
// The decoders below return std::monostate when the record cannot be read
// at all, and a record with what could be read when the fault lies after it.
Record DecodeCaps(const PayloadView& payload, FindingLog& log);
Record DecodeDevice(const PayloadView& payload, FindingLog& log);
Record DecodeFormat(const PayloadView& payload, FindingLog& log);
Record DecodeDeviceId(const PayloadView& payload, FindingLog& log);
Record DecodeMode(const PayloadView& payload, FindingLog& log);
StringRecord DecodeString(const PayloadView& payload);

// FMT_... names of format flag bits; bits without a name go to *unnamed.
std::vector<std::string> FormatFlagNames(uint32_t flags, uint32_t* unnamed);

// The eight members of a DDPIXELFORMAT, each union member named as the
// pixel format's dwFlags say it is meant (dwZBitMask for a depth format,
// dwGBitMask for an RGB one at the same place).
std::vector<NamedValue> PixelFormatMembers(const uint8_t* thirtyTwoBytes);

}  // namespace cache_view

#endif  // TOOLS_RECORD_DECODING_H_
