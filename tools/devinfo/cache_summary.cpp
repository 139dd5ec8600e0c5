/*
 * Condenses the full view of a cache file into a few indented lines for a report. The file is
 * decoded once, the chunk tree is walked once to fill a tally, and the text is then written from
 * the tally and from the view's damage list. Damage is reported even when the tree could not be
 * walked.
 */
#include "tools/devinfo/cache_summary.h"

#include <map>
#include <type_traits>
#include <variant>
#include <vector>

#include "tools/cache_viewer.h"
#include "tools/devinfo/report_terms.h"
#include "tools/text_forms.h"

namespace devinfo {
namespace {

// Filled by Count in tree order; names and versions are kept as often as they occur, while the map
// sorts the tags.
struct Tally {
  std::map<std::string, size_t> chunksByTag;
  std::vector<std::string> deviceNames;
  std::vector<uint32_t> versions;  // of this layer's version records
};

// Adds `chunk` and everything below it to the tally, parent before children.
void Count(const cache_view::ChunkReport& chunk, Tally* tally) {
  ++tally->chunksByTag[cache_view::TagText(chunk.tag)];
  // The lambda is compiled for each record type the variant can hold; `if constexpr` keeps it from
  // naming members that the other types lack.
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, cache_view::DeviceRecord>) {
          if (record.name.resolved && !record.name.text.empty()) {
            tally->deviceNames.push_back(record.name.text);
          }
        } else if constexpr (std::is_same_v<T, cache_view::VersionRecord>) {
          // A version record that another one shadows is left out.
          if (record.thisLayer && record.shadowedBy == 0) tally->versions.push_back(record.version);
        }
      },
      chunk.record);
  for (const cache_view::ChunkReport& child : chunk.children) Count(child, tally);
}

}  // namespace

std::string CacheSummary(const cache_view::LoadedFile& file) {
  // Leaves before the bytes are looked at, since a failed load has only its error to show.
  if (!file.ok) return "  not read: " + Printable(file.error) + "\n";
  const cache_view::CacheReport view = cache_view::ViewCache(file.bytes.data(), file.bytes.size());
  std::string text = "  " + std::to_string(view.header.fileSize) + " bytes; the header is " +
                     (view.header.valid ? "valid" : "not valid, so the layer starts afresh") + "\n";
  if (view.treeWalked) {
    Tally tally;
    // The root itself carries no record.
    for (const cache_view::ChunkReport& chunk : view.root.children) Count(chunk, &tally);
    std::vector<std::string> counts;
    for (const auto& [tag, count] : tally.chunksByTag)
      counts.push_back(tag + " " + std::to_string(count));
    text += "  chunks by tag:\n" + PackLines(counts, ", ", 4, 80) + "\n";
    for (const uint32_t version : tally.versions) {
      text += "  this layer's version record: " + cache_view::Hex(version, 8) + "\n";
    }
    for (const std::string& name : tally.deviceNames)
      text += "  rasterizer recorded: " + name + "\n";
  }
  if (!view.unreached.empty()) {
    text += "  chunks no link reaches: " + std::to_string(view.unreached.size()) + "\n";
  }
  // The list may be cut short, so the omitted findings are added to get the true total: 10 listed
  // and 3 omitted make 13, of which 5 are printed, followed by "and 8 more".
  const size_t faults = view.damage.size() + view.damageOmitted;
  if (faults == 0) return text + "  damage: none found\n";
  text += "  damage: " + std::to_string(faults) + " finding(s)\n";
  constexpr size_t kShown = 5;
  for (size_t i = 0; i < view.damage.size() && i < kShown; ++i) {
    const cache_view::Damage& damage = view.damage[i];
    text += "    at " + std::to_string(damage.offset) + ", " + Printable(damage.field) + ": " +
            Printable(damage.fault) + "\n";
  }
  if (faults > kShown) text += "    and " + std::to_string(faults - kShown) + " more\n";
  return text;
}

}  // namespace devinfo
