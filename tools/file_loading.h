// Reading a cache file for view: read-only, whole, and bounded.
//
// The layer holds d3dx.dat open exclusively while it reads and writes it, so
// an viewer must never do the same: this opens the file with the standard
// library's plain read-only open, which takes no lock, reads it in one go and
// closes it at once. A layer that starts in that moment goes without the
// cache for one run, exactly as when another program holds it.
#ifndef TOOLS_FILE_LOADING_H_
#define TOOLS_FILE_LOADING_H_

#include <cstdint>
#include <string>
#include <vector>

namespace cache_view {

// The layer starts afresh with any cache above 1 MiB, so a file much larger
// than that is no cache of ours; refusing it keeps memory use modest.
constexpr uint64_t kMaxViewedSize = 16u * 1024 * 1024;

struct LoadedFile {
  bool ok = false;
  std::string error;  // why not, for the user, when !ok
  std::vector<uint8_t> bytes;
};

LoadedFile LoadFileReadOnly(const std::string& path, uint64_t limit = kMaxViewedSize);

}  // namespace cache_view

#endif  // TOOLS_FILE_LOADING_H_
