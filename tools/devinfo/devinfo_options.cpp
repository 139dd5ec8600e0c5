#include "tools/devinfo/devinfo_options.h"

#include "tools/devinfo/devinfo_host.h"

namespace devinfo {

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else {
      options.hostArguments.push_back(argument);
    }
  }
  return options;
}

std::string Usage() {
  return "usage: devinfo [--json]" + HostSynopsis() +
         "\n"
         "Starts the Direct3D device enumeration layer and reports every device it\n"
         "finds with its description and its two display mode lists, and which device\n"
         "each request (D3DX_DEFAULT and the five hardware levels) maps to.\n"
         "  --json              print one JSON object instead of text\n" +
         HostOptionLines() +
         "  --help              print this text\n"
         "Exit status: 0 when the layer was asked (a layer that could not be built is\n"
         "reported, with its failure code), 1 when the output could not be written,\n"
         "2 for wrong options or a host that could not be set up.\n";
}

}  // namespace devinfo
