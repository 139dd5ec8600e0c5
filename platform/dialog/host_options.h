// The options of our Linux programs' hosts, which set up the substitute
// platform before the program's own entry runs:
//   --machine FILE      the simulated machine (default: the built-in one)
//   --windows-dir DIR   the folder reported as the Windows directory, where
//                       the capability cache lives; created if missing
//   --appdata-dir DIR   the folder reported as the user's local application
//                       data, where the cache goes when the Windows
//                       directory cannot be written
//   --script FILE|-     (setup only) run the dialog from a script
//   -- ARGUMENTS        (setup only) the rest is the program's own command
//                       line, as Windows would hand it to the program
#ifndef PLATFORM_DIALOG_HOST_OPTIONS_H_
#define PLATFORM_DIALOG_HOST_OPTIONS_H_

#include <string>
#include <vector>

namespace dlghost {

struct HostOptions {
  std::string machineFile;  // empty: the built-in machine
  std::string windowsDir;   // empty: DefaultWindowsDirectory()
  std::string appDataDir;   // empty: DefaultLocalAppDataDirectory()
  bool script = false;
  std::string scriptFile;  // "-" for standard input
  bool help = false;
  std::vector<std::string> programArguments;  // after "--"
};

// Reads argv[1..]. `acceptScript` admits --script and "--". False with a message for
// an unknown option, a missing value or a stray argument.
bool ParseHostOptions(int argc, char** argv, bool acceptScript, HostOptions* options,
                      std::string* error);

std::string HostUsage(const std::string& program, bool acceptScript);

// The per-user data folder: $XDG_DATA_HOME/d3dx-setup, else
// ~/.local/share/d3dx-setup. Empty when no home folder is known.
std::string DefaultWindowsDirectory();

// The user's local application data: $XDG_CACHE_HOME/d3dx-setup, else
// ~/.cache/d3dx-setup. Empty when no home folder is known.
std::string DefaultLocalAppDataDirectory();

// The absolute path of the local application data folder the options name
// (or the default); not created here: the platform call makes it when asked.
std::string LocalAppDataDirectory(const HostOptions& options);

// Creates `dir` and the folders above it as needed; *absolute receives its
// absolute path, which stays right whatever the program's working folder.
bool PrepareDirectory(const std::string& dir, std::string* absolute, std::string* error);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_HOST_OPTIONS_H_
