// devinfo: starts the enumeration layer through its public functions and
// reports what it finds, as text or (--json) as one JSON object; with
// --explain, what the setup dialog offers and why; with --report FILE, a
// file for a bug report.
#include <cstdio>
#include <string>

#include "app/branding.h"
#include "devinfo_version.h"
#include "enum/d3dx.h"
#include "enum/setup_offer.h"
#include "platform/platform.h"
#ifdef _WIN32
#include <shellapi.h>
#endif
#include "tools/devinfo/branding_report.h"
#include "tools/devinfo/bug_report.h"
#include "tools/devinfo/cache_summary.h"
#include "tools/devinfo/cache_use.h"
#include "tools/devinfo/setup_check.h"

#include "tools/devinfo/devinfo_host.h"
#include "tools/devinfo/devinfo_options.h"
#include "tools/devinfo/device_report.h"
#include "tools/devinfo/report_json.h"
#include "tools/devinfo/report_text.h"

namespace {

constexpr int kExitReported = 0;
constexpr int kExitOutputFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;

constexpr char kPlayerReportName[] = "devinfo-report.txt";
constexpr char kPlayerMessageCaption[] = "Device report";

// The viewer reads through the standard library, which on Linux knows no
// backslash as a separator.
std::string ViewerPath(std::string path) {
#ifndef _WIN32
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

std::string WindowsDirectory() {
  char buffer[MAX_PATH + 1];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof(buffer));
  return length == 0 || length >= sizeof(buffer) ? std::string() : std::string(buffer, length);
}

std::string BugReport(const devinfo::DeviceReport& report, const devinfo::SetupFileCheck& setup) {
  devinfo::BugReportParts parts;
  parts.version = DEVINFO_VERSION;
  const DWORD layer = D3DXGetVersion();
  parts.layerVersion = std::to_string(D3DX_VERSION_MAJOR_OF(layer)) + "." +
                       std::to_string(D3DX_VERSION_MINOR_OF(layer)) + "." +
                       std::to_string(D3DX_VERSION_PATCH_OF(layer));
  parts.platform = devinfo::HostPlatform();
  parts.windowsDir = WindowsDirectory();
  parts.workingFolder = devinfo::WorkingFolder();
  parts.explanation = devinfo::ExplanationText(report) + "\n" + devinfo::SetupCheckText(setup);
  parts.setupLines = setup.lines;
  parts.hasPlayerCopy = setup.hasPlayerCopy;
  parts.playerCopyLines = setup.playerCopyLines;
  parts.cache = devinfo::CacheUseText(LastCacheUse());
  const std::string inUse = devinfo::CacheFileInUse(LastCacheUse());
  parts.cache += inUse.empty() ? "  no d3dx.dat to summarise\n"
                               : devinfo::CacheSummary(cache_view::LoadFileReadOnly(ViewerPath(inUse)));
  return devinfo::BugReportText(parts);
}

// The folder --branding names, in the platform's form: on Windows from the
// wide command line, since a game's folder may have a name the ANSI code
// page cannot spell.
FolderName BrandingFolder(const devinfo::Options& options) {
  if (options.brandingFolderIndex == 0) return NativeFromUtf8(".");
#ifdef _WIN32
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  FolderName folder;
  if (arguments != nullptr && options.brandingFolderIndex < count) folder = arguments[options.brandingFolderIndex];
  if (arguments != nullptr) LocalFree(arguments);
  return folder;
#else
  return options.brandingFolder;
#endif
}

int ReportBranding(const devinfo::Options& options) {
  const FolderName folder = BrandingFolder(options);
  if (!IsFolder(folder)) {
    std::fprintf(stderr, "devinfo: --branding: %s is no folder\n", options.brandingFolder.c_str());
    return kExitUsage;
  }
  const branding::Branding shown = branding::Load(folder, std::string());
  const std::string text =
      devinfo::BrandingText(shown, options.brandingFolder.empty() ? "the working folder" : options.brandingFolder);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "devinfo: the report could not be written\n");
    return kExitOutputFailed;
  }
  return shown.problems.empty() ? kExitReported : kExitRefused;
}

// A player's double click: the report goes into a file of the first folder
// that takes it, and a message box says where (or why nowhere).
int ReportForPlayer() {
  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  const std::string text = BugReport(report, devinfo::CheckSetupFile());
  std::string error = "no folder to write it into";
  for (const std::string& folder : devinfo::ReportFolders()) {
    const std::string file = folder + "\\" + kPlayerReportName;
    if (devinfo::WriteBugReport(file, text, &error)) {
      devinfo::ShowPlayerMessage(kPlayerMessageCaption,
                                 "The report is saved as\n" + file + "\n\nPlease send this file to the game's support.",
                                 false);
      return kExitReported;
    }
  }
  devinfo::ShowPlayerMessage(kPlayerMessageCaption, "The report could not be saved: " + error, true);
  return kExitOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const devinfo::Options options = devinfo::ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(devinfo::Usage().c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitReported : kExitOutputFailed;
  }
  std::string error;
  if (!options.error.empty()) {
    std::fprintf(stderr, "devinfo: %s\n(devinfo --help lists the options)\n",
                 options.error.c_str());
    return kExitUsage;
  }
  if (options.branding) return ReportBranding(options);
  const devinfo::HostSetUp setUp = devinfo::SetUpHost(options.hostArguments, &error);
  if (setUp != devinfo::HostSetUp::kReady) {
    // The options are worth a look only when they were what was wrong.
    const bool badOptions = setUp == devinfo::HostSetUp::kBadOptions;
    std::fprintf(stderr, "devinfo: %s\n%s", error.c_str(),
                 badOptions ? "(devinfo --help lists the options)\n" : "");
    return kExitUsage;
  }

  if (argc == 1 && devinfo::StartedWithoutConsole()) return ReportForPlayer();

  const bool explain = options.explain || !options.reportFile.empty();
  // What the dialog beside this program would offer: its setup.ini's modes.
  if (explain) UseProgramsModeTable();
  const devinfo::DeviceReport report = devinfo::GatherDeviceReport();
  const devinfo::SetupFileCheck setup =
      explain ? devinfo::CheckSetupFile() : devinfo::SetupFileCheck();
  if (!options.reportFile.empty()) {
    if (!devinfo::WriteBugReport(options.reportFile, BugReport(report, setup), &error)) {
      std::fprintf(stderr, "devinfo: %s\n", error.c_str());
      return kExitOutputFailed;
    }
    return kExitReported;
  }
  std::string text;
  if (options.json && options.explain) {
    nlohmann::ordered_json json = devinfo::ExplainedReportJson(report);
    json["setupFile"] = devinfo::SetupCheckJson(setup);
    text = devinfo::JsonText(json);
  } else if (options.json) {
    text = devinfo::JsonText(devinfo::ReportJson(report));
  } else if (options.explain) {
    text = devinfo::ExplanationText(report) + "\n" + devinfo::SetupCheckText(setup) +
           "\nd3dx.dat, the capability cache:\n" + devinfo::CacheUseText(LastCacheUse());
  } else {
    text = devinfo::ReportText(report);
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "devinfo: the report could not be written\n");
    return kExitOutputFailed;
  }
  return kExitReported;
}
