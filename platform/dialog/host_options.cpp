/*
 * Reads a host's command line into HostOptions, writes the usage text and settles which folders
 * serve as the Windows and local application data directories. ParseHostOptions offers an argument
 * to TakeValue under one option name after another and goes on to the next argument at the first
 * match. The default folders come from XdgFolder, which gives an empty string when it finds no
 * home; PrepareDirectory turns an empty name into an error, while LocalAppDataDirectory passes it
 * on.
 */
#include "platform/dialog/host_options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace dlghost {
namespace {

// "--name VALUE" or "--name=VALUE"; *index moves past what was used.
bool TakeValue(int argc, char** argv, int* index, const std::string& name, std::string* value,
               std::string* error, bool* matched) {
  const std::string argument = argv[*index];
  *matched = false;
  if (argument == name) {
    *matched = true;
    if (*index + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    *value = argv[++*index];
  } else if (argument.compare(0, name.size() + 1, name + "=") == 0) {
    *matched = true;
    *value = argument.substr(name.size() + 1);
  } else {
    // True with *matched false means "not this option", so the caller tries the next name; false
    // is kept for an option that is there without its value.
    return true;
  }
  // Catches `--machine=` as well as an empty word after `--machine`.
  if (value->empty()) {
    *error = name + " needs a value";
    return false;
  }
  return true;
}

}  // namespace

bool ParseHostOptions(int argc, char** argv, bool acceptScript, HostOptions* options,
                      std::string* error) {
  *options = HostOptions{};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      // Reading goes on after --help, so a bad argument further along still fails the call.
      options->help = true;
      continue;
    }
    bool matched = false;
    // TakeValue moves i onto the value when it is a word of its own, and the loop's ++i then steps
    // past it: `--machine m.json` at 1 leaves i at 2, and the next round starts at 3.
    if (!TakeValue(argc, argv, &i, "--machine", &options->machineFile, error, &matched)) return false;
    if (matched) continue;
    if (!TakeValue(argc, argv, &i, "--windows-dir", &options->windowsDir, error, &matched)) {
      return false;
    }
    if (matched) continue;
    if (!TakeValue(argc, argv, &i, "--appdata-dir", &options->appDataDir, error, &matched)) {
      return false;
    }
    if (matched) continue;
    // Reached only where an option may stand: a `--` straight after `--machine` has already been
    // taken as that option's value.
    if (acceptScript && argument == "--") {
      options->programArguments.assign(argv + i + 1, argv + argc);
      break;
    }
    if (acceptScript) {
      if (!TakeValue(argc, argv, &i, "--script", &options->scriptFile, error, &matched)) return false;
      if (matched) {
        options->script = true;
        continue;
      }
    }
    *error = (argument.compare(0, 2, "--") == 0 ? "unknown option " : "unexpected argument ") +
             argument;
    return false;
  }
  return true;
}

std::string HostUsage(const std::string& program, bool acceptScript) {
  std::string usage =
      "usage: " + program + " [--machine FILE] [--windows-dir DIR] [--appdata-dir DIR]";
  if (acceptScript) usage += " [--script FILE|-] [-- PROGRAM OPTIONS]";
  usage +=
      "\n"
      "  --machine FILE      the simulated machine to run on (default: the built-in one)\n"
      "  --windows-dir DIR   the Windows directory, where d3dx.dat is kept; created if\n"
      "                      missing (default: " +
      DefaultWindowsDirectory() +
      ")\n"
      "  --appdata-dir DIR   the user's local application data, where d3dx.dat is kept\n"
      "                      when the Windows directory cannot be written (default:\n"
      "                      " +
      DefaultLocalAppDataDirectory() + ")\n";
  if (acceptScript) {
    usage += "  --script FILE|-     run the dialog from a script (- reads standard input)\n"
             "  -- OPTIONS          the program's own options, e.g. -- /auto /log FILE\n";
  }
  return usage;
}

namespace {

// $VARIABLE/d3dx-setup, else ~/FALLBACK/d3dx-setup; the XDG base directory
// rules ignore a relative value.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* base = std::getenv(variable);
  if (base != nullptr && base[0] == '/') return std::string(base) + "/d3dx-setup";
  std::string home;
  // An empty HOME counts as unset, and the user database is asked instead.
  if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
    home = value;
  } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  }
  if (home.empty()) return "";
  return home + "/" + fallback + "/d3dx-setup";
}

}  // namespace

std::string DefaultWindowsDirectory() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string DefaultLocalAppDataDirectory() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string LocalAppDataDirectory(const HostOptions& options) {
  const std::string dir =
      options.appDataDir.empty() ? DefaultLocalAppDataDirectory() : options.appDataDir;
  if (dir.empty()) return dir;
  std::error_code code;
  // The folder need not exist for this: absolute() puts the working folder in front of a relative
  // name, and lexically_normal() removes . and .. by text alone, without following links.
  const std::filesystem::path path = std::filesystem::absolute(dir, code);
  return code ? std::string() : path.lexically_normal().string();
}

bool PrepareDirectory(const std::string& dir, std::string* absolute, std::string* error) {
  if (dir.empty()) {
    *error = "no folder for the Windows directory (set HOME or use --windows-dir)";
    return false;
  }
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  // Both calls report through code. If it holds no error but the path is not a directory, the
  // message ends after the folder's name.
  if (code || !std::filesystem::is_directory(dir, code)) {
    *error = "cannot create the folder " + dir + (code ? ": " + code.message() : "");
    return false;
  }
  // canonical() needs an existing path, so it has to follow the creation; it also resolves
  // symbolic links.
  const std::filesystem::path path = std::filesystem::canonical(dir, code);
  if (code) {
    *error = "cannot resolve the folder " + dir + ": " + code.message();
    return false;
  }
  *absolute = path.string();
  return true;
}

}  // namespace dlghost
