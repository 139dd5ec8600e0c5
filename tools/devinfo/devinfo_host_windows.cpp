// On Windows the layer runs over the real DirectX and the real Windows
// directory: there is nothing to set up, and no host option to take.
#include "tools/devinfo/devinfo_host.h"

namespace devinfo {

HostSetUp SetUpHost(const std::vector<std::string>& arguments, std::string* error) {
  if (arguments.empty()) return HostSetUp::kReady;
  const std::string& argument = arguments.front();
  *error = (argument.compare(0, 2, "--") == 0 ? "unknown option " : "unexpected argument ") + argument;
  return HostSetUp::kBadOptions;
}

std::string HostSynopsis() { return ""; }

std::string HostOptionLines() { return ""; }

}  // namespace devinfo
