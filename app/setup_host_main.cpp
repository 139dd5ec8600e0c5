// The Linux entry of the setup program. It reads the host options, sets up
// the substitute platform (the simulated machine, the Windows directory, the
// dialog host's front end) and then calls the program's own WinMain, as
// Windows would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/resource.h"
#include "app/setup_auto.h"
#include "platform/dialog/host_options.h"
#include "platform/dialog/script_front_end.h"
#include "platform/dialog/terminal_front_end.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"

namespace {

constexpr int kUsageFailure = 2;
// A script's lines left over after its OK had written setup.cfg: unlike
// kUsageFailure, the run did change the file.
constexpr int kLinesAfterWrite = 3;

// Where Windows loads a program; the dialog host needs no more of it.
HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

bool ReadScript(const std::string& file, dlghost::Script* script) {
  std::string error;
  bool parsed;
  if (file == "-") {
    parsed = dlghost::ParseScript(std::cin, dlghost::kStandardInputName, script, &error);
  } else {
    std::error_code code;
    if (std::filesystem::is_directory(file, code)) {
      std::fprintf(stderr, "%s: is a folder, not a script\n", file.c_str());
      return false;
    }
    std::ifstream in(file);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read: %s\n", file.c_str(), std::strerror(errno));
      return false;
    }
    parsed = dlghost::ParseScript(in, file, script, &error);
  }
  if (!parsed) std::fprintf(stderr, "%s\n", error.c_str());
  return parsed;
}

// The arguments as one Windows command line, each quoted so that the
// program's own splitting gives them back as they are.
std::string CommandLineOf(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += '"';
    size_t backslashes = 0;
    for (char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
  }
  return line;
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
  dlghost::Script script;
  if (options.script && !ReadScript(options.scriptFile, &script)) return kUsageFailure;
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
  host::SetLocalAppDataDirectory(dlghost::LocalAppDataDirectory(options));

  std::string programLine = CommandLineOf(options.programArguments);
  std::vector<char> commandLine(programLine.begin(), programLine.end());
  commandLine.push_back('\0');
  // /auto opens no window, so it needs no front end; a script would be
  // left unread.
  SetupOptions programOptions;
  std::string ignored;
  ParseSetupOptions(options.programArguments, &programOptions, &ignored);
  if (programOptions.automatic) {
    if (options.script) {
      std::fprintf(stderr, "setup: --script drives the dialog, which /auto does not open\n");
      return kUsageFailure;
    }
    return WinMain(ProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
  }
  if (options.script) {
    dlghost::ScriptBindings bindings;
    bindings.lists = {{"driver", IDC_DRIVER_LIST}, {"mode", IDC_MODE_LIST}, {"sound", IDC_SOUND_LIST}};
    bindings.buttons = {{"ok", IDC_OK}, {"cancel", IDC_CANCEL}};
    bindings.checkBox = IDC_ENABLE_SOUNDS;
    dlghost::ScriptFrontEnd frontEnd(std::move(script), bindings, stdout, stderr);
    dlghost::SetFrontEnd(&frontEnd);
    const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
    dlghost::SetFrontEnd(nullptr);
    switch (frontEnd.Finish()) {
      case dlghost::ScriptOutcome::kClean:
        return exitCode;
      case dlghost::ScriptOutcome::kLinesAfterOk:
        return kLinesAfterWrite;
      case dlghost::ScriptOutcome::kFailed:
        break;
    }
    return kUsageFailure;
  }

  dlghost::TerminalFrontEnd frontEnd;
  if (!frontEnd.Open(&error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return kUsageFailure;
  }
  dlghost::SetFrontEnd(&frontEnd);
  const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
  dlghost::SetFrontEnd(nullptr);
  frontEnd.Close();
  return exitCode;
}
