// On Linux the layer runs over the simulated machine and the file
// substitute; the options are those of every Linux host of ours.
#include <cstdio>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/dialog/host_options.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#include "tools/devinfo/devinfo_host.h"

namespace devinfo {
namespace {

const char kProgram[] = "devinfo";

// The machine file's name without its folders; empty for the built-in one.
std::string machineName;

}  // namespace

HostSetUp SetUpHost(const std::vector<std::string>& arguments, std::string* error) {
  std::vector<std::string> words = {kProgram};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  dlghost::HostOptions options;
  if (!dlghost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), false, &options, error)) {
    return HostSetUp::kBadOptions;
  }
  if (!options.machineFile.empty() && !sim::LoadMachineFile(options.machineFile, error)) {
    return HostSetUp::kFailed;
  }
  // A report names no path of the user's, so only the file's own name is kept.
  const std::string& file = options.machineFile;
  const size_t slash = file.find_last_of('/');
  machineName = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string wanted =
      options.windowsDir.empty() ? dlghost::DefaultWindowsDirectory() : options.windowsDir;
  std::string windowsDir;
  if (!dlghost::PrepareDirectory(wanted, &windowsDir, error)) return HostSetUp::kFailed;
  host::SetWindowsDirectory(windowsDir);
  host::SetLocalAppDataDirectory(dlghost::LocalAppDataDirectory(options));
  return HostSetUp::kReady;
}

// The shared usage text is "usage: PROGRAM SYNOPSIS\n" and the option lines.
std::string HostSynopsis() {
  const std::string usage = dlghost::HostUsage(kProgram, false);
  const std::string start = std::string("usage: ") + kProgram;
  return usage.substr(start.size(), usage.find('\n') - start.size());
}

std::string HostOptionLines() {
  const std::string usage = dlghost::HostUsage(kProgram, false);
  return usage.substr(usage.find('\n') + 1);
}

std::string HostPlatform() {
  return "Linux, simulated machine: " +
         (machineName.empty() ? std::string("the built-in one") : "machine file " + machineName);
}

std::string WorkingFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
}

// A Linux program is always started from a shell, which shows its output.
bool StartedWithoutConsole() { return false; }

std::vector<std::string> ReportFolders() { return {}; }

void ShowPlayerMessage(const std::string& caption, const std::string& text, bool /*isError*/) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace devinfo
