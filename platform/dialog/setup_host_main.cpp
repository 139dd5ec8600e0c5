// The Linux entry of the setup program. It reads the host options, sets up
// the substitute platform (the simulated machine, the Windows directory, the
// dialog host's front end) and then calls the program's own WinMain, as
// Windows would.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/resource.h"
#include "platform/dialog/host_options.h"
#include "platform/dialog/script_front_end.h"
#include "platform/dialog/terminal_front_end.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"

namespace {

constexpr int kUsageFailure = 2;

// Where Windows loads a program; the dialog host needs no more of it.
HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

bool ReadScript(const std::string& file, std::vector<dlghost::ScriptCommand>* commands) {
  std::string error;
  bool parsed;
  if (file == "-") {
    parsed = dlghost::ParseScript(std::cin, commands, &error);
  } else {
    std::ifstream in(file);
    if (!in) {
      std::fprintf(stderr, "setup: cannot read the script %s\n", file.c_str());
      return false;
    }
    parsed = dlghost::ParseScript(in, commands, &error);
  }
  if (!parsed) std::fprintf(stderr, "setup: %s: %s\n", file == "-" ? "stdin" : file.c_str(), error.c_str());
  return parsed;
}

}  // namespace

int main(int argc, char** argv) {
  dlghost::HostOptions options;
  std::string error;
  if (!dlghost::ParseHostOptions(argc, argv, true, &options, &error)) {
    std::fprintf(stderr, "setup: %s\n%s", error.c_str(), dlghost::HostUsage("setup", true).c_str());
    return kUsageFailure;
  }
  if (options.help) {
    std::fputs(dlghost::HostUsage("setup", true).c_str(), stdout);
    return 0;
  }
  // A script is read whole before anything runs, so a malformed one changes
  // nothing at all.
  std::vector<dlghost::ScriptCommand> commands;
  if (options.script && !ReadScript(options.scriptFile, &commands)) return kUsageFailure;
  if (!options.machineFile.empty() && !sim::LoadMachineFile(options.machineFile, &error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return kUsageFailure;
  }
  std::string windowsDir;
  const std::string wanted =
      options.windowsDir.empty() ? dlghost::DefaultWindowsDirectory() : options.windowsDir;
  if (!dlghost::PrepareDirectory(wanted, &windowsDir, &error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return kUsageFailure;
  }
  host::SetWindowsDirectory(windowsDir);

  char commandLine[] = "";
  if (options.script) {
    dlghost::ScriptBindings bindings;
    bindings.lists = {{"driver", IDC_DRIVER_LIST}, {"mode", IDC_MODE_LIST}, {"sound", IDC_SOUND_LIST}};
    bindings.buttons = {{"ok", IDC_OK}, {"cancel", IDC_CANCEL}};
    bindings.checkBox = IDC_ENABLE_SOUNDS;
    dlghost::ScriptFrontEnd frontEnd(std::move(commands), bindings, stdout, stderr);
    dlghost::SetFrontEnd(&frontEnd);
    const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine, SW_SHOWNORMAL);
    dlghost::SetFrontEnd(nullptr);
    return frontEnd.Finish() ? exitCode : kUsageFailure;
  }

  dlghost::TerminalFrontEnd frontEnd;
  if (!frontEnd.Open(&error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return kUsageFailure;
  }
  dlghost::SetFrontEnd(&frontEnd);
  const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine, SW_SHOWNORMAL);
  dlghost::SetFrontEnd(nullptr);
  frontEnd.Close();
  return exitCode;
}
