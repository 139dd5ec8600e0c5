// On Windows the layer runs over the real DirectX and the real Windows
// directory: there is nothing to set up, and no host option to take.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "tools/devinfo/devinfo_host.h"

namespace devinfo {
namespace {

// RtlGetVersion tells the true version; GetVersionEx answers what the
// program's manifest allows it to know.
struct OsVersion {
  ULONG size;
  ULONG major;
  ULONG minor;
  ULONG build;
  ULONG platform;
  WCHAR servicePack[128];
};
using RtlGetVersionFunction = LONG(WINAPI*)(OsVersion*);
using WineGetVersionFunction = const char*(CDECL*)();

template <class TFunction>
TFunction NtdllFunction(const char* name) {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

}  // namespace

HostSetUp SetUpHost(const std::vector<std::string>& arguments, std::string* error) {
  if (arguments.empty()) return HostSetUp::kReady;
  const std::string& argument = arguments.front();
  *error = (argument.compare(0, 2, "--") == 0 ? "unknown option " : "unexpected argument ") + argument;
  return HostSetUp::kBadOptions;
}

std::string HostSynopsis() { return ""; }

std::string HostOptionLines() { return ""; }

std::string HostPlatform() {
  std::string text = "Windows";
  OsVersion version = {};
  version.size = sizeof(version);
  const auto getVersion = NtdllFunction<RtlGetVersionFunction>("RtlGetVersion");
  if (getVersion != nullptr && getVersion(&version) == 0) {
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), " %lu.%lu (build %lu)", version.major, version.minor,
                  version.build);
    text += numbers;
  }
  text += sizeof(void*) == 8 ? ", 64-bit program" : ", 32-bit program";
  const auto wineVersion = NtdllFunction<WineGetVersionFunction>("wine_get_version");
  if (wineVersion != nullptr) {
    const char* wine = wineVersion();
    text += std::string(", under Wine ") + (wine != nullptr ? wine : "(version unknown)");
  }
  return text;
}

std::string WorkingFolder() {
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return "";
  std::vector<char> buffer(needed + 1);
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length >= buffer.size()) return "";
  return std::string(buffer.data(), length);
}

bool StartedWithoutConsole() {
  // Output into a file or a pipe: someone wants it there.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(output);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return false;
  }
  // Explorer gives a console program a console of its own; a command
  // prompt shares its console with the program. No console at all (0) is
  // a program started detached, by a launcher say.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) <= 1;
}

std::vector<std::string> ReportFolders() {
  std::vector<std::string> folders;
  // The program's own folder, from its full path; a name too long for the
  // buffer is left out rather than cut.
  std::vector<char> path(MAX_PATH + 1);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) break;
    if (length < path.size()) {
      std::string program(path.data(), length);
      const size_t slash = program.find_last_of("\\/");
      // '?' stands for a character the ANSI code page lacks: no such path opens.
      if (slash != std::string::npos && program.find('?') == std::string::npos) {
        folders.push_back(program.substr(0, slash));
      }
      break;
    }
    if (path.size() >= 32768) break;
    path.resize(path.size() * 2);
  }
  char documents[MAX_PATH + 1] = {};
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                 documents)) &&
      documents[0] != '\0' && std::string(documents).find('?') == std::string::npos) {
    folders.push_back(documents);
  }
  return folders;
}

void ShowPlayerMessage(const std::string& caption, const std::string& text, bool isError) {
  // The console Explorer opened for the program holds nothing worth
  // reading; it would stay open, empty, behind the box.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
  MessageBoxA(nullptr, text.c_str(), caption.c_str(),
              MB_OK | MB_SETFOREGROUND | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace devinfo
