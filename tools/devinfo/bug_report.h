// devinfo --report FILE: one plain-text file a player attaches to a bug
// report. It names no path but the Windows directory and the working
// folder: no home folder, no machine file's folder, not the report's own.
#ifndef TOOLS_DEVINFO_BUG_REPORT_H_
#define TOOLS_DEVINFO_BUG_REPORT_H_

#include <string>
#include <vector>

namespace devinfo {

struct BugReportParts {
  std::string version;        // the program's
  std::string layerVersion;   // D3DXGetVersion's, as x.y.z
  std::string platform;       // the host's one line
  std::string windowsDir;     // as GetWindowsDirectoryA reports it; empty for none
  std::string workingFolder;  // empty when unknown
  std::string explanation;    // ExplanationText, the setup.cfg check included
  std::string cache;          // CacheSummary of d3dx.dat
  std::vector<std::string> setupLines;  // the working folder's setup.cfg's first lines, escaped
  bool hasPlayerCopy = false;           // the player's own copy is there
  std::vector<std::string> playerCopyLines;  // its first lines, escaped
};

std::string BugReportText(const BugReportParts& parts);

// Writes `text` as the whole of `file`, through a file of our own made new
// beside it and moved over it (base/file_replace.h); on Windows with CR LF
// line ends. False with a message
// for the user in *error when it could not.
bool WriteBugReport(const std::string& file, const std::string& text, std::string* error);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_BUG_REPORT_H_
