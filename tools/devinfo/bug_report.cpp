/*
 * Joins parts gathered by the caller into one plain text, then writes that text in a separate
 * step. Building the text touches no file, and only the writing can fail, with the system's error
 * code turned into words for the player.
 */
#include "tools/devinfo/bug_report.h"

#include "base/file_replace.h"
#include "tools/devinfo/report_terms.h"

namespace devinfo {
namespace {

std::string Section(const std::string& title, const std::string& body) {
  // The body must bring its own final newline; the blank line before the title is added here.
  return "\n== " + title + " ==\n" + body;
}

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "its folder does not exist";
    case ERROR_ACCESS_DENIED:
      return "access is denied (or a folder has that name)";
    case ERROR_DISK_FULL:
      return "the disk is full";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "the names beside it for the new file are taken";
    default:
      return "error " + std::to_string(error);
  }
}

}  // namespace

std::string BugReportText(const BugReportParts& parts) {
  std::string text = "devinfo " + parts.version + " report\n";
  text += "Layer: d3dx " + parts.layerVersion + "\n";
  text += "Platform: " + parts.platform + "\n";
  text += "Windows directory: " +
          (parts.windowsDir.empty() ? std::string("none") : Printable(parts.windowsDir)) + "\n";
  text += "Working folder: " +
          (parts.workingFolder.empty() ? std::string("unknown") : Printable(parts.workingFolder)) +
          "\n";
  // These two bodies go in as given, whereas the folders above pass through Printable.
  text += Section("Setup dialog", parts.explanation);
  text += Section("d3dx.dat", parts.cache);
  std::string lines;
  for (const std::string& line : parts.setupLines) lines += "  " + line + "\n";
  text += Section("setup.cfg in the working folder", lines.empty() ? "  none to show\n" : lines);
  if (parts.hasPlayerCopy) {
    // `lines` still holds the working folder's file, which would otherwise be printed again here.
    lines.clear();
    for (const std::string& line : parts.playerCopyLines) lines += "  " + line + "\n";
    text += Section("setup.cfg, the player's own copy, which the game reads",
                    lines.empty() ? "  none to show\n" : lines);
  }
  return text;
}

bool WriteBugReport(const std::string& file, const std::string& text, std::string* error) {
  // Players open the report in whatever editor Windows gives them, and the
  // oldest take only CR LF for a line end.
#ifdef _WIN32
  std::string lines;
  // Every LF gains a CR, so "a\nb" becomes "a\r\nb"; text that already had CR LF would end up with
  // two CRs.
  for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
#else
  const std::string& lines = text;
#endif
  DWORD code = 0;
  // `code` is read only after a failure, and `*error` is left untouched on success.
  if (ReplaceFileContents(file.c_str(), lines.data(), lines.size(), &code)) return true;
  *error = "cannot write the report to " + file + ": " + ErrorText(code) +
           "; nothing was written under that name";
  return false;
}

}  // namespace devinfo
