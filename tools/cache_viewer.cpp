#include "tools/cache_viewer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cache/cache_format.h"
#include "cache/chunk_tags.h"
#include "cache/coding.h"
#include "tools/record_decoding.h"
#include "tools/text_forms.h"

namespace cache_view {
namespace {

using cache_format::kChunkHeaderSize;
using cache_format::kHeaderSize;
using cache_format::kRootChunk;
using cache_format::kRootPayloadLength;
using cache_format::kSignature;

enum class Kind { kContainer, kCaps, kDevice, kDeviceId, kMode, kString, kFormat };

// Where each kind of this layer's version sits, and what its payload is.
struct Placement {
  uint32_t tag;
  uint32_t parent;
  Kind kind;
};

constexpr Placement kPlacements[] = {
    {chunk_tags::kSoftware, chunk_tags::kVersion, Kind::kContainer},
    {chunk_tags::kHardware, chunk_tags::kVersion, Kind::kContainer},
    {chunk_tags::kStrings, chunk_tags::kVersion, Kind::kContainer},
    {chunk_tags::kFormats, chunk_tags::kVersion, Kind::kContainer},
    {chunk_tags::kDirectDrawCaps, chunk_tags::kSoftware, Kind::kCaps},
    {chunk_tags::kDeviceRgb, chunk_tags::kSoftware, Kind::kDevice},
    {chunk_tags::kDeviceReference, chunk_tags::kSoftware, Kind::kDevice},
    {chunk_tags::kDeviceNull, chunk_tags::kSoftware, Kind::kDevice},
    {chunk_tags::kDevice, chunk_tags::kHardware, Kind::kDeviceId},
    {chunk_tags::kMode, chunk_tags::kDevice, Kind::kMode},
    {chunk_tags::kDirectDrawCaps, chunk_tags::kMode, Kind::kCaps},
    {chunk_tags::kDeviceRgb, chunk_tags::kMode, Kind::kDevice},
    {chunk_tags::kDeviceTnl, chunk_tags::kMode, Kind::kDevice},
    {chunk_tags::kString, chunk_tags::kStrings, Kind::kString},
    {chunk_tags::kFormat, chunk_tags::kFormats, Kind::kFormat},
};

const Placement* FindPlacement(uint32_t tag, uint32_t parent) {
  for (const Placement& placement : kPlacements) {
    if (placement.tag == tag && placement.parent == parent) return &placement;
  }
  return nullptr;
}

// "SW or MODE" for a known tag, empty for a tag this layer does not know.
std::string ExpectedParents(uint32_t tag) {
  std::string parents;
  for (const Placement& placement : kPlacements) {
    if (placement.tag != tag) continue;
    if (!parents.empty()) parents += " or ";
    parents += TagText(placement.parent);
  }
  return parents;
}

// What the records below a chunk are: this layer's, another version's (not
// ours to decode), or another program's kinds.
enum class Scope { kOtherProgram, kThisLayer, kOtherVersion };

class Viewer {
 public:
  Viewer(const uint8_t* data, size_t size)
      : data_(data), size_(size), end_(data + size) {}

  CacheReport Run() {
    CheckHeader();
    if (report_.header.complete) {
      ScanLayout();
      WalkTree();
    }
    report_.damage = log_.Findings();
    report_.damageOmitted = log_.Omitted();
    return std::move(report_);
  }

 private:
  // Every read of the file goes through here; callers have checked the
  // bounds already, and a read that would still cross the end yields 0.
  uint32_t WordAt(uint32_t offset) const {
    if (offset > size_) return 0;
    const uint8_t* cursor = data_ + offset;
    uint32_t value = 0;
    coding::GetFixed32(&cursor, end_, &value);
    return value;
  }

  // The chunk header at `chunk`, all zero where it would cross the end.
  cache_format::ChunkHeader HeaderAt(uint32_t chunk) const {
    cache_format::ChunkHeader header;
    cache_format::ReadChunkHeader(data_, end_, chunk, &header);
    return header;
  }

  PayloadView PayloadOf(uint32_t chunk) const {
    const uint8_t* begin = data_ + chunk + kChunkHeaderSize;
    return {chunk, begin, begin + HeaderAt(chunk).payloadLength};
  }

  void CheckHeader() {
    HeaderReport& header = report_.header;
    header.fileSize = size_;
    if (size_ < kHeaderSize) {
      log_.Add(0, 0, "file size",
               std::to_string(size_) +
                   " bytes, shorter than the 40-byte header; the layer starts such a file afresh");
      return;
    }
    header.complete = true;
    std::copy(data_, data_ + cache_format::kSignatureSize, header.signature);
    header.signatureOk = cache_format::HasSignature(data_, end_);
    for (uint32_t i = 0; i < cache_format::kSignatureSize; ++i) {
      if (data_[i] != kSignature[i]) {
        log_.Add(i, 0, "signature",
                 "byte " + std::to_string(i) + " is " + Hex(data_[i], 2) + " where " +
                     Hex(kSignature[i], 2) + " belongs");
        break;
      }
    }
    const cache_format::ChunkHeader root = HeaderAt(kRootChunk);
    header.rootTag = root.tag;
    header.rootFirstChild = root.firstChild;
    header.rootNextSibling = root.nextSibling;
    header.rootPayloadLength = root.payloadLength;
    header.usedEnd = WordAt(cache_format::kUsedEndAt);
    static_assert(cache_format::kReservedWords == sizeof(header.reserved) / sizeof(header.reserved[0]),
                  "the report holds every reserved word");
    for (uint32_t i = 0; i < cache_format::kReservedWords; ++i) {
      header.reserved[i] = WordAt(cache_format::kReservedAt + 4 * i);
    }

    if (header.rootTag != 0) {
      log_.Add(cache_format::kRootTagAt, 0, "root tag", Hex(header.rootTag) + ", expected 0");
    }
    if (header.rootNextSibling != 0) {
      log_.Add(cache_format::kRootNextSiblingAt, 0, "root next sibling",
               std::to_string(header.rootNextSibling) + ", expected 0");
    }
    if (header.rootPayloadLength != kRootPayloadLength) {
      log_.Add(cache_format::kRootPayloadLengthAt, 0, "root payload length",
               std::to_string(header.rootPayloadLength) + ", expected " +
                   std::to_string(kRootPayloadLength));
    }
    for (uint32_t i = 0; i < cache_format::kReservedWords; ++i) {
      if (header.reserved[i] != 0) {
        log_.Add(cache_format::kReservedAt + 4 * i, 0, "reserved", Hex(header.reserved[i]) + ", expected 0");
      }
    }
    const uint32_t fileBound = static_cast<uint32_t>(
        std::min<size_t>(size_, std::numeric_limits<uint32_t>::max()));
    usedEndUsable_ = header.usedEnd >= kHeaderSize && header.usedEnd <= size_;
    // The layer opening the file for writing maps it in whole pages, so a
    // used end in the page that holds the file's end passes its check.
    const uint64_t mappedForWriting =
        (static_cast<uint64_t>(size_) + cache_format::kPageSize - 1) / cache_format::kPageSize *
        cache_format::kPageSize;
    const bool usedEndMapped = header.usedEnd >= kHeaderSize && header.usedEnd <= mappedForWriting;
    if (usedEndUsable_) {
      bound_ = header.usedEnd;
      boundName_ = "the used end " + std::to_string(bound_);
    } else {
      bound_ = fileBound;
      boundName_ = "the end of the file at " + std::to_string(bound_);
      std::string where = header.usedEnd < kHeaderSize
                              ? " is below 40"
                              : " is past the file's " + std::to_string(size_) + " bytes";
      if (usedEndMapped) where += " (within its last page, which the layer reads as zero bytes)";
      log_.Add(cache_format::kUsedEndAt, 0, "used end",
               std::to_string(header.usedEnd) + where +
                   "; links are followed up to the end of the file instead");
    }
    header.walkBound = bound_;
    const bool rootOk = header.signatureOk && header.rootTag == 0 &&
                        header.rootPayloadLength == kRootPayloadLength;
    header.valid = rootOk && usedEndMapped;
    header.validReadOnly = rootOk && usedEndUsable_;
  }

  // The payload of a linked chunk must end at or before the bound. Called
  // only once its 16-byte header is known to fit.
  bool PayloadFits(uint32_t chunk) {
    const uint32_t length = HeaderAt(chunk).payloadLength;
    if (length > bound_ - chunk - kChunkHeaderSize) {
      log_.Add(chunk + cache_format::kPayloadLengthAt, chunk, "payload length",
               std::to_string(length) + " reaches past " + boundName_);
      return false;
    }
    return true;
  }

  // Chunks are appended back to back; knowing where each starts lets every
  // link be checked against a real chunk start. A file whose used end cannot
  // be trusted has no known end to the sequence, so it is not scanned.
  void ScanLayout() {
    if (!usedEndUsable_) return;
    uint32_t at = kHeaderSize;
    while (at < bound_) {
      if (bound_ - at < kChunkHeaderSize) {
        log_.Add(at, 0, "chunk layout",
                 "the " + std::to_string(bound_ - at) + " bytes before " + boundName_ +
                     " are too few for a chunk header");
        break;
      }
      // Reported for the file, not for a chunk: once one payload length is
      // wrong, the scan may be reading a chunk header that is not one.
      const uint32_t length = HeaderAt(at).payloadLength;
      if (length > bound_ - at - kChunkHeaderSize) {
        log_.Add(at + cache_format::kPayloadLengthAt, 0, "chunk layout",
                 "the chunks laid back to back from 40 break at " + std::to_string(at) +
                     ": the payload length there, " + std::to_string(length) + ", reaches past " +
                     boundName_);
        break;
      }
      layout_.push_back(at);
      at += kChunkHeaderSize + length;
    }
    layoutKnownTo_ = at;
    report_.layoutComplete = at == bound_;
  }

  // A link or reference stored at `fieldOffset` of `holder` must name a
  // whole chunk. Faults of the link are placed at the link; a chunk whose
  // own payload length is wrong is placed at that length.
  bool CheckTarget(uint32_t target, uint32_t holder, uint32_t fieldOffset, const char* field) {
    const std::string what = std::to_string(target);
    if (target < kHeaderSize) {
      log_.Add(fieldOffset, holder, field, what + " points into the 40-byte header");
      return false;
    }
    if (target > bound_ || bound_ - target < kChunkHeaderSize) {
      log_.Add(fieldOffset, holder, field, what + " lies past " + boundName_);
      return false;
    }
    if (target < layoutKnownTo_ && !std::binary_search(layout_.begin(), layout_.end(), target)) {
      // Either the link is wrong or the chunk around its target has a wrong
      // payload length; naming that chunk lets the reader tell which.
      const uint32_t around = *(std::upper_bound(layout_.begin(), layout_.end(), target) - 1);
      log_.Add(fieldOffset, holder, field,
               what + " is not the start of a chunk; it lies inside the chunk at " +
                   std::to_string(around) + ", which runs to " +
                   std::to_string(around + kChunkHeaderSize + HeaderAt(around).payloadLength));
      return false;
    }
    return PayloadFits(target);
  }

  ChunkReport ReadChunk(uint32_t offset, uint32_t depth) const {
    const cache_format::ChunkHeader header = HeaderAt(offset);
    ChunkReport chunk;
    chunk.offset = offset;
    chunk.tag = header.tag;
    chunk.firstChild = header.firstChild;
    chunk.nextSibling = header.nextSibling;
    chunk.payloadLength = header.payloadLength;
    chunk.depth = depth;
    return chunk;
  }

  void WalkTree() {
    ChunkReport& root = report_.root;
    root.offset = kRootChunk;
    root.tag = report_.header.rootTag;
    root.firstChild = report_.header.rootFirstChild;
    root.nextSibling = report_.header.rootNextSibling;
    root.payloadLength = report_.header.rootPayloadLength;
    // Each chunk takes at least 16 bytes, so no more than this many can be
    // linked. The ordering rule and the visited set already rule out cycles;
    // this bound keeps the walk finite even if either is ever loosened.
    maxVisits_ = bound_ / kChunkHeaderSize;
    WalkChildren(root, Scope::kOtherProgram);
    report_.treeWalked = true;
    // Where the layout breaks, the starts before the break may already be
    // misread, so only a whole layout tells which chunks were not reached.
    if (report_.layoutComplete) {
      for (uint32_t offset : layout_) {
        if (visited_.count(offset) == 0) report_.unreached.push_back(offset);
      }
    }
    MarkDamaged(root);
  }

  void WalkChildren(ChunkReport& parent, Scope scope) {
    uint32_t holder = parent.offset;
    uint32_t link = parent.firstChild;
    bool firstLink = true;
    while (link != 0) {
      const uint32_t fieldOffset =
          holder + (firstLink ? cache_format::kFirstChildAt : cache_format::kNextSiblingAt);
      const char* field = firstLink ? "first child" : "next sibling";
      if (firstLink && link <= holder) {
        log_.Add(fieldOffset, holder, field,
                 std::to_string(link) + " is not above the chunk holding it; first-child links point up the file");
        return;
      }
      if (!firstLink && link >= holder) {
        log_.Add(fieldOffset, holder, field,
                 std::to_string(link) + " is not below the chunk holding it; next-sibling links point down the file");
        return;
      }
      if (!CheckTarget(link, holder, fieldOffset, field)) return;
      if (!visited_.insert(link).second) {
        log_.Add(fieldOffset, holder, field,
                 std::to_string(link) + " is already in the tree; a chunk has one parent");
        return;
      }
      if (visited_.size() > maxVisits_) {
        log_.Add(fieldOffset, holder, field,
                 "more chunks are linked than " + boundName_ + " can hold; the walk stops here");
        return;
      }
      ChunkReport child = ReadChunk(link, parent.depth + 1);
      const Scope childScope = Decode(child, parent, scope);
      if (child.firstChild != 0) {
        if (child.depth >= kMaxDepth) {
          log_.Add(link + cache_format::kFirstChildAt, link, "first child",
                   "nesting deeper than " + std::to_string(kMaxDepth) + " levels is not followed");
        } else {
          WalkChildren(child, childScope);
        }
      }
      holder = link;
      link = child.nextSibling;
      firstLink = false;
      parent.children.push_back(std::move(child));
    }
  }

  // Decodes the chunk's payload when its kind is known at this place, and
  // says what the records below it are.
  Scope Decode(ChunkReport& chunk, const ChunkReport& parent, Scope scope) {
    const PayloadView payload = PayloadOf(chunk.offset);
    if (parent.depth == 0) {
      if (chunk.tag != chunk_tags::kVersion) {
        chunk.notes.push_back("not a kind of this layer");
        return Scope::kOtherProgram;
      }
      VersionRecord version = DecodeVersion(payload);
      if (!version.thisLayer) {
        chunk.notes.push_back("another version of the layer; records below are not decoded");
      } else if (newestVersion_ == 0) {
        newestVersion_ = chunk.offset;
      } else {
        version.shadowedBy = newestVersion_;
      }
      chunk.record = version;
      return version.thisLayer ? Scope::kThisLayer : Scope::kOtherVersion;
    }
    if (scope != Scope::kThisLayer) return scope;

    const Placement* placement = FindPlacement(chunk.tag, parent.tag);
    if (placement == nullptr) {
      const std::string parents = ExpectedParents(chunk.tag);
      chunk.notes.push_back(parents.empty() ? "not a kind of this layer"
                                            : "a " + TagText(chunk.tag) + " chunk belongs under " +
                                                  parents + "; not decoded here");
      return Scope::kOtherProgram;
    }
    switch (placement->kind) {
      case Kind::kContainer:
        chunk.record = DecodeContainer(payload, chunk.tag, log_);
        break;
      case Kind::kCaps: {
        Record record = DecodeCaps(payload, log_);
        if (auto* caps = std::get_if<CapsRecord>(&record)) ResolveName(caps->name, chunk.offset);
        chunk.record = std::move(record);
        break;
      }
      case Kind::kDevice: {
        Record record = DecodeDevice(payload, log_);
        if (auto* device = std::get_if<DeviceRecord>(&record)) {
          ResolveName(device->name, chunk.offset);
          for (FormatReference& reference : device->formats) ResolveFormat(reference, chunk.offset);
        }
        chunk.record = std::move(record);
        break;
      }
      case Kind::kDeviceId:
        chunk.record = DecodeDeviceId(payload, log_);
        break;
      case Kind::kMode:
        chunk.record = DecodeMode(payload, log_);
        break;
      case Kind::kString:
        chunk.record = DecodeString(payload);
        break;
      case Kind::kFormat:
        chunk.record = FormatAt(chunk.offset);
        break;
    }
    return Scope::kThisLayer;
  }

  // An FMT record is decoded once, whether it is reached in its pool or
  // through any number of device records that share it.
  const Record& FormatAt(uint32_t chunk) {
    auto found = formats_.find(chunk);
    if (found == formats_.end()) {
      found = formats_.emplace(chunk, DecodeFormat(PayloadOf(chunk), log_)).first;
    }
    return found->second;
  }

  void ResolveName(NameReference& name, uint32_t holder) {
    if (!name.present || name.target == 0) return;
    if (!CheckTarget(name.target, holder, name.fieldOffset, "name reference")) return;
    name.resolved = true;
    name.targetTag = HeaderAt(name.target).tag;
    if (name.targetTag != chunk_tags::kString) {
      log_.Add(name.fieldOffset, holder, "name reference",
               std::to_string(name.target) + " is a " + TagText(name.targetTag) + " chunk, not STR");
      return;
    }
    const PayloadView text = PayloadOf(name.target);
    name.text = EscapeBytes(text.begin, text.end);
  }

  void ResolveFormat(FormatReference& reference, uint32_t holder) {
    if (reference.target == 0) return;
    if (!CheckTarget(reference.target, holder, reference.fieldOffset, "format reference")) return;
    reference.resolved = true;
    reference.targetTag = HeaderAt(reference.target).tag;
    if (reference.targetTag != chunk_tags::kFormat) {
      log_.Add(reference.fieldOffset, holder, "format reference",
               std::to_string(reference.target) + " is a " + TagText(reference.targetTag) +
                   " chunk, not FMT");
      return;
    }
    if (const auto* format = std::get_if<FormatRecord>(&FormatAt(reference.target))) {
      reference.codeName = format->codeName;
    }
    reference.formatDamaged = log_.Names(reference.target);
  }

  void MarkDamaged(ChunkReport& chunk) {
    chunk.damaged = log_.Names(chunk.offset);
    for (ChunkReport& child : chunk.children) MarkDamaged(child);
  }

  const uint8_t* data_;
  size_t size_;
  const uint8_t* end_;
  CacheReport report_;
  FindingLog log_;
  bool usedEndUsable_ = false;
  uint32_t bound_ = 0;
  std::string boundName_;
  std::vector<uint32_t> layout_;  // chunk starts in file order
  uint32_t layoutKnownTo_ = 0;    // every chunk start below this is in layout_
  std::unordered_set<uint32_t> visited_;
  size_t maxVisits_ = 0;
  uint32_t newestVersion_ = 0;
  std::map<uint32_t, Record> formats_;
};

}  // namespace

CacheReport ViewCache(const uint8_t* data, size_t size) {
  return Viewer(data, size).Run();
}

}  // namespace cache_view
