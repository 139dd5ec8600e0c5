// Which d3dx.dat the layer used on this run and why, in words: the shared
// file in the Windows directory, that file read-only, or the user's own.
#ifndef TOOLS_DEVINFO_CACHE_USE_H_
#define TOOLS_DEVINFO_CACHE_USE_H_

#include <string>

#include "cache/cache_location.h"

namespace devinfo {

// Lines of text, each ending in a newline and indented by two spaces.
std::string CacheUseText(const CCacheUse& use);

// The path of the file whose records serve a later start: the user's own
// when the layer keeps one, else the Windows directory's; empty for none.
std::string CacheFileInUse(const CCacheUse& use);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_CACHE_USE_H_
