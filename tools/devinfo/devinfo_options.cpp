/*
 * Turns the command line into an Options value in one pass from left to right, and builds the text
 * of --help. Parsing prints nothing: a misuse is left as a message in the error field, and an
 * argument that is not recognised is queued for the host. Checks on options that exclude each
 * other wait until the whole line has been read, so their order on the line does not matter.
 */
#include "tools/devinfo/devinfo_options.h"

#include "base/setup_ini.h"
#include "tools/devinfo/devinfo_host.h"

namespace devinfo {

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--explain") {
      options.explain = true;
    } else if (argument == "--report") {
      // An empty name counts as no file, because an empty reportFile means that no report was
      // asked for.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        options.error = "--report needs a file";
      } else {
        options.reportFile = argv[++i];
      }
    } else if (argument == "--branding") {
      options.branding = true;
      // Both the word --language and its tag must exist. For "devinfo --branding --language de
      // art", i goes from 1 to 3, and art is then taken below as the folder at index 4.
      if (i + 2 < argc && std::string(argv[i + 1]) == "--language") {
        i += 2;
        if (!setup_ini::NormaliseLanguageTag(argv[i], &options.language)) {
          options.error = "--language takes a tag like de or pt-BR";
        }
      }
      // An argument that begins with a dash is left for the next turn of the loop, which reads it
      // as an option.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        options.brandingFolderIndex = ++i;
        options.brandingFolder = argv[i];
      }
    } else if (argument == "--language") {
      options.error = "--language belongs after --branding";
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else {
      options.hostArguments.push_back(argument);
    }
  }
  // Runs only while error is empty, so a message from the loop is kept. --help is not among the
  // conflicts.
  if (options.error.empty() && options.branding &&
      (options.json || options.explain || !options.reportFile.empty() || !options.hostArguments.empty())) {
    options.error = "--branding takes no other option";
  }
  if (options.error.empty() && !options.reportFile.empty() && options.json) {
    options.error = "--report writes text and takes no --json";
  }
  return options;
}

std::string Usage() {
  // TextReportAndHelp searches this text for option names and for the order of the setup.cfg
  // places.
  return "usage: devinfo [--json] [--explain] [--report FILE]" + HostSynopsis() +
         "\n"
         "       devinfo --branding [--language TAG] [FOLDER]\n"
         "Starts the Direct3D device enumeration layer and reports every device it\n"
         "finds with its description and its two display mode lists, and which device\n"
         "each request (D3DX_DEFAULT and the five hardware levels) maps to.\n"
         "  --json              print one JSON object instead of text\n"
         "  --explain           say for every driver report, device and mode whether\n"
         "                      the setup dialog offers it and why not, and whether\n"
         "                      the setup.cfg the game reads still matches (the\n"
         "                      player's own copy first, then the working folder's,\n"
         "                      then the copy and the one beside this program)\n"
         "  --report FILE       write a report to attach to a bug report into FILE:\n"
         "                      version, platform, the explanation, d3dx.dat, setup.cfg\n" +
         HostOptionLines() +
         "  --branding [FOLDER] print what the setup dialog shows of setup.ini in FOLDER\n"
         "                      (default: the working folder) and the logo it names, and\n"
         "                      every line or file refused, with its line and why; every\n"
         "                      section is checked, and the texts are those the dialog\n"
         "                      shows for a player of language TAG (de, pt-BR; default:\n"
         "                      the user's, as the dialog chooses it)\n"
         "  --help              print this text\n"
         "Exit status: 0 when the layer was asked (a layer that could not be built is\n"
         "reported, with its failure code), 1 when the output or the report file could\n"
         "not be written, 2 for wrong options or a host that could not be set up;\n"
         "with --branding 3 when anything was refused.\n";
}

}  // namespace devinfo
