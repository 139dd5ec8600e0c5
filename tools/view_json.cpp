/*
 * Builds one ordered JSON object from a finished report, keeping the keys in the order they are
 * written here. ToJson fills the outer object, HeaderJson adds the header, and ChunkJson descends
 * from the root, calling itself for the children and RecordJson for the chunk's record. RecordJson
 * picks the form by the record's type. Strings from the model go in unchanged, so they must have
 * been escaped when the model was filled.
 */
#include "tools/view_json.h"

#include <type_traits>

#include "tools/text_forms.h"

namespace cache_view {
namespace {

using Json = nlohmann::ordered_json;

Json WordsJson(const std::vector<StructWord>& words) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  Json list = Json::array();
  for (const StructWord& word : words) list.push_back({{"offset", word.offset}, {"value", Hex(word.value, 8)}});
  return list;
}

Json NameJson(const NameReference& name) {
  Json json = {{"present", name.present}, {"fieldOffset", name.fieldOffset}, {"target", name.target},
               {"resolved", name.resolved}};
  // Without a resolved target both keys are missing rather than null, so a consumer has to look at
  // resolved first.
  if (name.resolved) {
    json["tag"] = TagText(name.targetTag);
    json["text"] = name.text;
  }
  return json;
}

// Relies on the members standing in structure order, since positions 0 and 3 decide the number
// form. The names become keys, so two members of the same name would collapse into one entry.
Json PixelFormatJson(const std::vector<NamedValue>& members) {
  Json json = Json::object();
  for (size_t i = 0; i < members.size(); ++i) {
    // dwSize and the bit count are quantities; the rest are bit patterns.
    if (i == 0 || i == 3) {
      json[members[i].name] = members[i].value;
    } else {
      json[members[i].name] = Hex(members[i].value, 8);
    }
  }
  return json;
}

Json RecordJson(const Record& record) {
  return std::visit(
      [](const auto& r) -> Json {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // Gives a JSON null; the chunk's own damaged field then tells a damaged record from a
          // kind that is merely unknown.
          return nullptr;
        } else if constexpr (std::is_same_v<T, VersionRecord>) {
          return {{"kind", "version"}, {"payloadLength", r.payloadLength}, {"version", Hex(r.version, 8)},
                  {"thisLayer", r.thisLayer}, {"shadowedBy", r.shadowedBy}};
        } else if constexpr (std::is_same_v<T, ContainerRecord>) {
          return {{"kind", "container"}};
        } else if constexpr (std::is_same_v<T, CapsRecord>) {
          return {{"kind", "caps"}, {"packedLength", r.packedLength}, {"sizeField", r.sizeField},
                  {"nonZeroWords", WordsJson(r.nonZeroWords)}, {"name", NameJson(r.name)}};
        } else if constexpr (std::is_same_v<T, DeviceRecord>) {
          Json formats = Json::array();
          for (const FormatReference& f : r.formats) {
            Json reference = {{"fieldOffset", f.fieldOffset}, {"target", f.target}, {"resolved", f.resolved}};
            // An empty entry or a link that failed the checks keeps its offsets but gets none of
            // the three keys that describe a target.
            if (f.resolved) {
              reference["tag"] = TagText(f.targetTag);
              reference["codeName"] = f.codeName;
              reference["damaged"] = f.formatDamaged;
            }
            formats.push_back(reference);
          }
          return {{"kind", "device"}, {"packedLength", r.packedLength},
                  {"nonZeroWords", WordsJson(r.nonZeroWords)}, {"name", NameJson(r.name)},
                  {"formats", formats}};
        } else if constexpr (std::is_same_v<T, FormatRecord>) {
          Json json = {{"kind", "format"}, {"code", r.code}, {"codeName", r.codeName},
                       {"flags", Hex(r.flags, 2)}, {"flagNames", r.flagNames},
                       {"unnamedFlags", Hex(r.unnamedFlags, 2)}};
          // An empty list means no pixel format was read. The five keys then stay out together,
          // because their default values would look like real readings.
          if (!r.pixelFormat.empty()) {
            json["packedLength"] = r.packedLength;
            json["pixelFormat"] = PixelFormatJson(r.pixelFormat);
            json["pixelFormatFlagNames"] = r.pixelFormatFlagNames;
            json["differsFromTable"] = r.differsFromTable;
            json["ignoredBytes"] = r.ignoredBytes;
          }
          return json;
        } else if constexpr (std::is_same_v<T, DeviceIdRecord>) {
          return {{"kind", "deviceId"}, {"guid", r.guid}};
        } else if constexpr (std::is_same_v<T, ModeRecord>) {
          return {{"kind", "mode"}, {"width", r.width}, {"height", r.height}, {"bitsPerPixel", r.bitsPerPixel}};
        } else {
          // A kind added to Record without a branch of its own lands here and stops the build.
          static_assert(std::is_same_v<T, StringRecord>, "every record kind has a JSON form");
          return {{"kind", "string"}, {"text", r.text}};
        }
      },
      record);
}

Json ChunkJson(const ChunkReport& chunk) {
  Json children = Json::array();
  // Each child is converted completely before its parent's object is made, and the list keeps the
  // order of the links. The recursion goes as deep as the tree does.
  for (const ChunkReport& child : chunk.children) children.push_back(ChunkJson(child));
  // The library takes this braced list for an object because each element is a pair that starts
  // with a string.
  return {{"offset", chunk.offset},
          {"tag", TagText(chunk.tag)},
          {"tagValue", Hex(chunk.tag, 8)},
          {"firstChild", chunk.firstChild},
          {"nextSibling", chunk.nextSibling},
          {"payloadLength", chunk.payloadLength},
          {"depth", chunk.depth},
          {"record", RecordJson(chunk.record)},
          {"notes", chunk.notes},
          {"damaged", chunk.damaged},
          {"children", children}};
}

Json HeaderJson(const HeaderReport& header) {
  Json json = {{"complete", header.complete}};
  // In a file too short for a header the remaining fields hold only defaults, so complete is the
  // single key written.
  if (!header.complete) return json;
  json["signature"] = HexBytes(header.signature, header.signature + 8);
  json["signatureOk"] = header.signatureOk;
  json["rootTag"] = Hex(header.rootTag, 8);
  json["rootFirstChild"] = header.rootFirstChild;
  json["rootNextSibling"] = header.rootNextSibling;
  json["rootPayloadLength"] = header.rootPayloadLength;
  json["usedEnd"] = header.usedEnd;
  // These are three plain strings and not pairs, so the same brace syntax yields an array here.
  json["reserved"] = {Hex(header.reserved[0], 8), Hex(header.reserved[1], 8), Hex(header.reserved[2], 8)};
  json["valid"] = header.valid;
  json["validReadOnly"] = header.validReadOnly;
  json["walkBound"] = header.walkBound;
  return json;
}

}  // namespace

nlohmann::ordered_json ToJson(const CacheReport& report, const std::string& fileName) {
  Json damage = Json::array();
  for (const Damage& d : report.damage) {
    damage.push_back({{"offset", d.offset}, {"chunk", d.chunk}, {"field", d.field}, {"fault", d.fault}});
  }
  // The file size is lifted out of the header report to the top level, where it appears even if
  // the header is incomplete. A tree that was not walked is null, which keeps it distinct from a
  // root without children.
  return {{"file", fileName},
          {"fileSize", report.header.fileSize},
          {"header", HeaderJson(report.header)},
          {"tree", report.treeWalked ? ChunkJson(report.root) : Json(nullptr)},
          {"layoutComplete", report.layoutComplete},
          {"unreached", report.unreached},
          {"damage", damage},
          {"damageOmitted", report.damageOmitted}};
}

}  // namespace cache_view
