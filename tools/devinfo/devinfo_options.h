// devinfo's command line. devinfo takes --json, --explain, --report FILE,
// --branding [--language TAG] [FOLDER] and --help itself; every other argument belongs to the host, which sets up the
// platform the layer runs on (devinfo_host.h).
#ifndef TOOLS_DEVINFO_DEVINFO_OPTIONS_H_
#define TOOLS_DEVINFO_DEVINFO_OPTIONS_H_

#include <string>
#include <vector>

namespace devinfo {

struct Options {
  bool json = false;
  bool explain = false;
  bool help = false;
  bool branding = false;     // --branding [FOLDER]
  std::string brandingFolder;  // its folder as given; empty for the working folder
  int brandingFolderIndex = 0;  // the folder's index in argv, 0 for none
  std::string language;  // --branding's --language TAG: the player's; empty for the user's
  std::string reportFile;  // --report: the file to write; empty for none
  std::string error;       // why devinfo's own options cannot be used
  std::vector<std::string> hostArguments;  // in the order given
};

// Reads argv[1..]. What devinfo does not know goes to the host, which
// refuses what it does not know either; devinfo's own faults (--report
// without a file, or with --json) are left in `error`.
Options ParseOptions(int argc, char** argv);

// The whole --help text, the host's options included.
std::string Usage();

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_DEVINFO_OPTIONS_H_
