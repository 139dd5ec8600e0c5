// What d3dx-view learns about a capability cache file: the header, the
// chunk tree as its links describe it, the records of the kinds this layer
// knows, and every fault found on the way.
//
// The model holds only values copied out of the file, never pointers into
// it, so a report outlives the bytes it was made from and the renderers need
// no access to the file.
#ifndef TOOLS_VIEW_MODEL_H_
#define TOOLS_VIEW_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace cache_view {

// One fault, placed as exactly as the file allows: the byte offset of the
// field that is wrong, the chunk it belongs to (0 for the header) and the
// field's name.
struct Damage {
  uint32_t offset = 0;
  uint32_t chunk = 0;
  std::string field;
  std::string fault;
};

// Collects findings. A fault reached along two paths (an FMT chunk that is
// walked under its pool and also referred to by device records) is kept
// once, and a hostile file cannot make the list grow without limit.
class FindingLog {
 public:
  static constexpr size_t kMaxFindings = 1000;

  void Add(uint32_t offset, uint32_t chunk, std::string field, std::string fault);
  const std::vector<Damage>& Findings() const { return findings_; }
  // True when some finding, kept or omitted, concerns `chunk`.
  bool Names(uint32_t chunk) const { return damagedChunks_.count(chunk) != 0; }
  // Findings beyond kMaxFindings, counted but not kept (repeats included).
  size_t Omitted() const { return omitted_; }

 private:
  std::vector<Damage> findings_;
  std::set<std::string> seen_;
  std::set<uint32_t> damagedChunks_;
  size_t omitted_ = 0;
};

struct NamedValue {
  std::string name;
  uint32_t value = 0;
};

// A non-zero 32-bit word of an unpacked structure, by its byte offset.
struct StructWord {
  uint32_t offset = 0;
  uint32_t value = 0;
};

struct VersionRecord {
  // The payload as a u32 when it is 4 bytes long; other lengths are some
  // other version's business.
  uint32_t version = 0;
  uint32_t payloadLength = 0;
  bool thisLayer = false;
  // Another VER chunk of this layer's version that is newer; readers find
  // that one and never look below this one.
  uint32_t shadowedBy = 0;
};

// SW, HW, STRS and FMTS: their payload is empty, their children matter.
struct ContainerRecord {};

struct NameReference {
  bool present = false;  // the record is long enough to hold one
  uint32_t fieldOffset = 0;
  uint32_t target = 0;
  bool resolved = false;  // target is a chunk that passed the checks
  uint32_t targetTag = 0;
  std::string text;  // the STR payload, escaped, when the target is a STR chunk
};

// 2D: a packed DDCAPS and a name reference.
struct CapsRecord {
  uint32_t packedLength = 0;
  uint32_t sizeField = 0;
  std::vector<StructWord> nonZeroWords;  // the size field left out
  NameReference name;
};

struct FormatRecord {
  int32_t code = 0;
  std::string codeName;  // FORMAT_... or "unknown code N"
  uint32_t flags = 0;
  std::vector<std::string> flagNames;
  uint32_t unnamedFlags = 0;
  uint32_t packedLength = 0;
  // All eight DDPIXELFORMAT members, the unions named as dwFlags reads them.
  std::vector<NamedValue> pixelFormat;
  std::vector<std::string> pixelFormatFlagNames;  // DDPF_... of dwFlags
  uint32_t ignoredBytes = 0;                      // after the packed pixel format
  // Set when the code has a table entry whose 32 bytes differ from the stored
  // pixel format; the code and the pixel format then disagree.
  bool differsFromTable = false;
};

struct FormatReference {
  uint32_t fieldOffset = 0;
  uint32_t target = 0;  // 0: an empty entry, which readers skip
  bool resolved = false;  // target is a chunk that passed the checks
  uint32_t targetTag = 0;
  std::string codeName;  // of the FMT record, when its code could be read
  bool formatDamaged = false;
};

// 3D, 3DRF, 3DNL, 3DTL: a packed D3DDEVICEDESC7, a name reference and the
// format references.
struct DeviceRecord {
  uint32_t packedLength = 0;
  std::vector<StructWord> nonZeroWords;
  NameReference name;
  std::vector<FormatReference> formats;
};

struct DeviceIdRecord {
  std::string guid;  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
};

struct ModeRecord {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
};

struct StringRecord {
  std::string text;  // escaped
};

// monostate: a kind this layer does not know at that place, a record of
// another version, or one too damaged to decode.
using Record = std::variant<std::monostate, VersionRecord, ContainerRecord, CapsRecord,
                            DeviceRecord, FormatRecord, DeviceIdRecord, ModeRecord,
                            StringRecord>;

struct ChunkReport {
  uint32_t offset = 0;
  uint32_t tag = 0;
  uint32_t firstChild = 0;
  uint32_t nextSibling = 0;
  uint32_t payloadLength = 0;
  uint32_t depth = 0;
  Record record;
  std::vector<std::string> notes;  // observations that are not damage
  bool damaged = false;            // some finding names this chunk
  std::vector<ChunkReport> children;  // newest first, as linked
};

struct HeaderReport {
  uint64_t fileSize = 0;
  bool complete = false;  // the file holds all 40 header bytes
  uint8_t signature[8] = {};
  bool signatureOk = false;
  uint32_t rootTag = 0;
  uint32_t rootFirstChild = 0;
  uint32_t rootNextSibling = 0;
  uint32_t rootPayloadLength = 0;
  uint32_t usedEnd = 0;
  uint32_t reserved[3] = {};
  // The four checks the layer makes before it trusts a file it opens for
  // writing. Such a file is mapped whole pages long, so its used end may
  // reach into the page that holds the file's end.
  bool valid = false;
  // The same checks for a file the layer may only read (another user's
  // shared cache): that mapping ends with the file, and so must the used end.
  bool validReadOnly = false;
  // Where chunks were taken to end: the used end when it is usable,
  // otherwise the file size.
  uint32_t walkBound = 0;
};

struct CacheReport {
  HeaderReport header;
  bool treeWalked = false;
  ChunkReport root;
  // Chunks laid out between 40 and the used end that the walk did not
  // reach: appended and never linked (a writer stopped in between), which
  // readers simply never see, or below a link the walk could not follow.
  // Listed only when the layout is complete.
  std::vector<uint32_t> unreached;
  bool layoutComplete = false;  // the chunks laid back to back end exactly at the bound
  std::vector<Damage> damage;
  size_t damageOmitted = 0;
};

}  // namespace cache_view

#endif  // TOOLS_VIEW_MODEL_H_
