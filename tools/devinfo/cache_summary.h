// What d3dx-view says of d3dx.dat, cut down for a bug report: whether the
// layer would trust the file, which records it holds, with the names of the
// software rasterizers recorded, and the damage the viewer finds. Nothing
// of the file's bytes is quoted beyond the names.
#ifndef TOOLS_DEVINFO_CACHE_SUMMARY_H_
#define TOOLS_DEVINFO_CACHE_SUMMARY_H_

#include <string>

#include "tools/file_loading.h"

namespace devinfo {

// Lines of text, each ending in a newline, for the file as loaded; a file
// that could not be loaded is said to be so, with the loader's reason.
std::string CacheSummary(const cache_view::LoadedFile& file);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_CACHE_SUMMARY_H_
