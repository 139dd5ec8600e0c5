// The host under devinfo: what must be in place before the layer starts.
// On Linux that is the simulated machine and the folder reported as the
// Windows directory, where the layer keeps d3dx.dat (devinfo_host_linux.cpp);
// on Windows the platform is the real one and the host takes no options
// (devinfo_host_windows.cpp).
#ifndef TOOLS_DEVINFO_DEVINFO_HOST_H_
#define TOOLS_DEVINFO_DEVINFO_HOST_H_

#include <string>
#include <vector>

namespace devinfo {

enum class HostSetUp {
  kReady,
  kBadOptions,  // an argument the host does not take, or a missing value
  kFailed,      // a machine file it cannot load or a folder it cannot create
};

// Reads the host's options and puts what they name in place. Unless ready,
// *error holds a message for the user and nothing of the layer has run.
HostSetUp SetUpHost(const std::vector<std::string>& arguments, std::string* error);

// The host's part of the usage text: the synopsis (" [--machine FILE] ...",
// empty when there is none) and one line per option.
std::string HostSynopsis();
std::string HostOptionLines();

// The platform for a bug report, in one line: on Windows its version, and
// Wine's when it runs under Wine; on Linux the simulated machine, named by
// its file's name alone. Only after SetUpHost succeeded.
std::string HostPlatform();

// The working folder, where setup.cfg is looked for; empty when unknown.
std::string WorkingFolder();

// Whether a player started the program by a double click: a console made
// for it alone (or none at all) and nothing redirecting its output. A
// command prompt, a script and a test all share or redirect theirs. Never
// on Linux.
bool StartedWithoutConsole();

// The folders for a report made without a console, best first: the
// program's own folder, then the player's documents folder. A folder whose
// name the platform's ANSI text cannot hold is left out.
std::vector<std::string> ReportFolders();

// Shows the player `text` under `caption` and waits until they close it: a
// message box on Windows (its console, which only it used, closed first),
// standard error on Linux.
void ShowPlayerMessage(const std::string& caption, const std::string& text, bool isError);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_DEVINFO_HOST_H_
