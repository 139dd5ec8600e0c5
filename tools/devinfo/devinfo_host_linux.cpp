// On Linux the layer runs over the simulated machine and the file
// substitute; the options are those of every Linux host of ours.
#include <vector>

#include "platform/dialog/host_options.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"
#include "tools/devinfo/devinfo_host.h"

namespace devinfo {
namespace {

const char kProgram[] = "devinfo";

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
  const std::string wanted =
      options.windowsDir.empty() ? dlghost::DefaultWindowsDirectory() : options.windowsDir;
  std::string windowsDir;
  if (!dlghost::PrepareDirectory(wanted, &windowsDir, error)) return HostSetUp::kFailed;
  host::SetWindowsDirectory(windowsDir);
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

}  // namespace devinfo
