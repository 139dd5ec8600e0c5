/*
 * Prints a finished report as text: the file name, the header with a verdict on it, a table of
 * chunks and the list of findings. WriteText fixes that order. WriteChunk walks the tree depth
 * first, a parent before its children, and gets the wording for each record from Describe, which
 * returns strings and writes nothing itself. The column layout therefore rests on WriteChunk and
 * the heading line in WriteText, and the two must be changed together.
 */
#include "tools/view_text.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "cache/chunk_tags.h"
#include "tools/text_forms.h"

namespace cache_view {
namespace {

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// A word of value 16 at offset 4 reads "+4 0x00000010". An empty list means all zero because only
// non-zero words are collected; for a DDCAPS the size field is not among them and stands in the
// summary instead.
std::string Words(const std::vector<StructWord>& words) {
  std::vector<std::string> parts;
  for (const StructWord& word : words) {
    parts.push_back("+" + std::to_string(word.offset) + " " + Hex(word.value, 8));
  }
  return parts.empty() ? "all zero" : "non-zero words " + Joined(parts, ", ");
}

std::string NameText(const NameReference& name) {
  if (!name.present) return "no name reference";
  std::string text = "name reference " + std::to_string(name.target);
  // Checked before resolved, so that a reference of 0 is shown as a bare number and not reported
  // as unresolved.
  if (name.target == 0) return text;
  if (!name.resolved) return text + " (unresolved)";
  if (name.targetTag == chunk_tags::kString) return text + " STR \"" + name.text + "\"";
  return text + " (" + TagText(name.targetTag) + ")";
}

// With flags 0x09, the name A for bit 0 and no name for bit 3, the result is "0x09 A and unnamed
// bits 0x8".
std::string FlagsText(uint32_t flags, const std::vector<std::string>& names, uint32_t unnamed) {
  std::string text = Hex(flags, 2);
  if (!names.empty()) text += " " + Joined(names, "|");
  if (unnamed != 0) text += " and unnamed bits " + Hex(unnamed);
  return text;
}

// The size and the flags are printed even when zero, the other members only when they hold
// something. Positions carry the meaning here: 0 is the size, 1 the flags and 3 the bit count, so
// the list must keep the structure's order.
std::string PixelFormatText(const FormatRecord& format) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < format.pixelFormat.size(); ++i) {
    const NamedValue& member = format.pixelFormat[i];
    if (i == 0) {
      parts.push_back(member.name + " " + std::to_string(member.value));
    } else if (i == 1) {
      std::string flags = member.name + " " + Hex(member.value);
      if (!format.pixelFormatFlagNames.empty()) {
        flags += " (" + Joined(format.pixelFormatFlagNames, "|") + ")";
      }
      parts.push_back(flags);
    } else if (member.value != 0) {
      // Bit counts read best in decimal, masks and FourCCs in hex.
      parts.push_back(member.name + " " +
                      (i == 3 ? std::to_string(member.value) : Hex(member.value)));
    }
  }
  return Joined(parts, ", ");
}

// The record's summary for the chunk's own line, and further lines below it.
struct RecordText {
  std::string summary;
  std::vector<std::string> details;
};

// The damaged argument matters only for a record that was not decoded: without damage the summary
// stays empty and the line shows just the tag. A container also ends up with an empty summary,
// since it matches no branch, and a new record kind would do the same without a compile error.
RecordText Describe(const Record& record, bool damaged) {
  RecordText text;
  std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          if (damaged) text.summary = "record not decoded";
        } else if constexpr (std::is_same_v<T, VersionRecord>) {
          // The version value is meaningful only for a 4-byte payload; for other lengths the
          // length is printed in its place.
          text.summary = r.payloadLength == 4 ? "version " + Hex(r.version, 8)
                                              : std::to_string(r.payloadLength) + "-byte version";
          text.summary += r.thisLayer ? ", this layer's" : ", another version";
          if (r.shadowedBy != 0) {
            text.summary += "; shadowed by the newer VER at " + std::to_string(r.shadowedBy);
          }
        } else if constexpr (std::is_same_v<T, CapsRecord>) {
          text.summary = "DDCAPS packed in " + std::to_string(r.packedLength) + " bytes, size field " +
                         std::to_string(r.sizeField) + "; " + NameText(r.name);
          text.details.push_back(Words(r.nonZeroWords));
        } else if constexpr (std::is_same_v<T, DeviceRecord>) {
          text.summary = "D3DDEVICEDESC7 packed in " + std::to_string(r.packedLength) + " bytes; " +
                         NameText(r.name) + "; " + std::to_string(r.formats.size()) +
                         (r.formats.size() == 1 ? " format reference" : " format references");
          text.details.push_back(Words(r.nonZeroWords));
          for (const FormatReference& f : r.formats) {
            std::string line = "format reference " + std::to_string(f.target);
            if (f.target == 0) {
              line += " (empty)";
            } else if (!f.resolved) {
              line += " (unresolved)";
            } else {
              line += " " + TagText(f.targetTag);
              if (!f.codeName.empty()) line += " " + f.codeName;
              if (f.formatDamaged) line += " (damaged)";
            }
            text.details.push_back(line);
          }
        } else if constexpr (std::is_same_v<T, FormatRecord>) {
          text.summary = r.codeName + ", flags " + FlagsText(r.flags, r.flagNames, r.unnamedFlags);
          if (!r.pixelFormat.empty()) {
            text.summary += "; pixel format packed in " + std::to_string(r.packedLength) + " bytes";
            text.details.push_back(PixelFormatText(r));
          }
          if (r.differsFromTable) text.details.push_back("the pixel format differs from " + r.codeName + "'s");
          if (r.ignoredBytes != 0) {
            text.details.push_back(std::to_string(r.ignoredBytes) + " bytes after the pixel format, ignored by readers");
          }
        } else if constexpr (std::is_same_v<T, DeviceIdRecord>) {
          text.summary = r.guid;
        } else if constexpr (std::is_same_v<T, ModeRecord>) {
          text.summary = std::to_string(r.width) + "x" + std::to_string(r.height) + "x" +
                         std::to_string(r.bitsPerPixel);
        } else if constexpr (std::is_same_v<T, StringRecord>) {
          text.summary = "\"" + r.text + "\"";
        }
      },
      record);
  return text;
}

void WriteChunk(const ChunkReport& chunk, std::ostream& out) {
  const std::string indent(2 * chunk.depth, ' ');
  // The root's tag is 0, which TagText turns into an empty string, so the row needs a label of its
  // own.
  const std::string tag = chunk.depth == 0 ? "(root)" : TagText(chunk.tag);
  const RecordText text = Describe(chunk.record, chunk.damaged);
  // Three ten-digit numbers with the spaces between and after them take 34 characters, which fits
  // with the terminator.
  char columns[48];
  std::snprintf(columns, sizeof columns, "%10u %5u %8u  ", static_cast<unsigned>(chunk.offset),
                static_cast<unsigned>(chunk.depth), static_cast<unsigned>(chunk.payloadLength));
  out << columns << indent << tag;
  if (!text.summary.empty()) out << "  " << text.summary;
  if (chunk.damaged) out << "  [damaged]";
  out << '\n';
  // The columns take 27 characters (10 + 1 + 5 + 1 + 8 + 2) as long as the values fit their
  // widths. Two more spaces set the line in from the tag: at depth 2 it starts after 27 + 4 + 2 =
  // 33 spaces.
  const std::string continuation(27 + indent.size() + 2, ' ');
  for (const std::string& line : text.details) out << continuation << line << '\n';
  for (const std::string& note : chunk.notes) out << continuation << "note: " << note << '\n';
  for (const ChunkReport& child : chunk.children) WriteChunk(child, out);
}

void WriteHeader(const HeaderReport& header, std::ostream& out) {
  out << "file size: " << header.fileSize << " bytes\n";
  if (!header.complete) return;
  out << "header: signature " << HexBytes(header.signature, header.signature + 8) << (header.signatureOk ? " (ok)" : " (wrong)")
      << ", root tag " << header.rootTag << ", root first child " << header.rootFirstChild
      << ", root payload length " << header.rootPayloadLength << ", used end " << header.usedEnd
      << '\n';
  // The stricter check comes first. A header that passes only the check for writable files,
  // because its used end lies past the file's end, falls through to the second message.
  if (header.validReadOnly) {
    out << "the layer accepts this header\n";
  } else if (header.valid) {
    out << "the layer accepts this header when it may write the file; "
           "a file it may only read it leaves unused\n";
  } else {
    out << "the layer would wipe this file: its header fails the check "
           "(a file it may only read it leaves unused)\n";
  }
}

}  // namespace

void WriteText(const CacheReport& report, const std::string& fileName, std::ostream& out) {
  out << "d3dx-view: " << fileName << '\n';
  WriteHeader(report.header, out);
  if (report.treeWalked) {
    // The heading's words end where the right-aligned numbers of WriteChunk end.
    out << "\n    offset depth  payload  tag and record\n";
    WriteChunk(report.root, out);
    if (!report.unreached.empty()) {
      std::vector<std::string> offsets;
      for (uint32_t offset : report.unreached) offsets.push_back(std::to_string(offset));
      out << "\nchunks no link reached (never linked, or below damage): " << Joined(offsets, ", ")
          << '\n';
    }
  }
  out << '\n';
  // An empty list also means that nothing was omitted, since FindingLog starts to count omissions
  // only once its list is full.
  if (report.damage.empty()) {
    out << "damage: none found\n";
    return;
  }
  // Omitted findings may include repeats, so this total is an upper bound when there are any: 1000
  // kept and 5 omitted print as 1005, followed by "up to 5 more".
  const size_t count = report.damage.size() + report.damageOmitted;
  out << "damage: " << count << (count == 1 ? " finding\n" : " findings\n");
  for (const Damage& damage : report.damage) {
    out << "  at offset " << damage.offset;
    if (damage.chunk != 0) out << " (chunk " << damage.chunk << ", " << damage.field << ")";
    else out << " (" << damage.field << ")";
    out << ": " << damage.fault << '\n';
  }
  if (report.damageOmitted != 0) {
    out << "  ... and up to " << report.damageOmitted << " more, not listed\n";
  }
}

}  // namespace cache_view
