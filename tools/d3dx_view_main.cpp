// d3dx-view: prints what a d3dx.dat capability cache holds, and what is
// wrong with it, without changing it.
#include <cstring>
#include <iostream>
#include <string>

#include "tools/cache_viewer.h"
#include "tools/file_loading.h"
#include "tools/view_json.h"
#include "tools/view_text.h"

namespace {

constexpr int kExitRead = 0;
constexpr int kExitFailed = 1;  // the file could not be read, or the output not written
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: d3dx-view [--json] FILE\n"
    "Prints the header, the chunk tree with the decoded records, and any damage\n"
    "of a d3dx.dat capability cache. The file is only read, never changed.\n"
    "  --json   print one JSON object instead of text\n"
    "  --help   print this text\n"
    "Exit status: 0 when the file was read (damage is reported in the output),\n"
    "1 when it could not be read, 2 for wrong options.\n";

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool optionsEnded = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnded && std::strcmp(arg, "--json") == 0) {
      json = true;
    } else if (!optionsEnded && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
      std::cout << kUsage;
      return kExitRead;
    } else if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      std::cerr << "d3dx-view: unknown option " << arg << "\n" << kUsage;
      return kExitUsage;
    } else if (path != nullptr) {
      std::cerr << "d3dx-view: one FILE only\n" << kUsage;
      return kExitUsage;
    } else {
      path = arg;
    }
  }
  if (path == nullptr) {
    std::cerr << "d3dx-view: no FILE given\n" << kUsage;
    return kExitUsage;
  }

  const cache_view::LoadedFile file = cache_view::LoadFileReadOnly(path);
  if (!file.ok) {
    std::cerr << "d3dx-view: " << file.error << '\n';
    return kExitFailed;
  }
  const cache_view::CacheReport report =
      cache_view::ViewCache(file.bytes.data(), file.bytes.size());
  if (json) {
    // The file name is the only text not escaped to ASCII; a name that is not
    // UTF-8 must not stop the output.
    std::cout << cache_view::ToJson(report, path)
                     .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
  } else {
    cache_view::WriteText(report, path, std::cout);
  }
  std::cout.flush();
  return std::cout ? kExitRead : kExitFailed;
}
