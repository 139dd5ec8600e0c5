// On Windows the layer runs over the real DirectX and the real Windows
// directory: there is nothing to set up, and no host option to take.
#include <windows.h>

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

}  // namespace devinfo
