/*
 * Lays out an already loaded branding result as indented text, naming for the title, credits, logo
 * and modes either the team's value or the built-in one. It reads no file and judges nothing
 * itself: the refusals at the end are those collected in `shown.problems`.
 */
#include "tools/devinfo/branding_report.h"

#include "branding_defaults.h"

namespace devinfo {
namespace {

// The flag decides, not the length: an empty text from the file is shown as "" and does not fall
// back to the built-in one.
std::string Shown(bool fromFile, const std::string& text, const char* builtIn) {
  return fromFile ? "\"" + text + "\"\n" : "\"" + std::string(builtIn) + "\" (built in)\n";
}

}  // namespace

std::string BrandingText(const branding::Branding& shown, const std::string& folder) {
  // Problems alone also choose the first heading, so refusals are never listed under "No
  // setup.ini".
  std::string text = shown.iniRead || !shown.problems.empty()
                         ? "setup.ini in " + folder + ", as setup.exe shows it:\n"
                         : "No setup.ini in " + folder + ": setup.exe shows its built-in dialog:\n";
  text += "  title:    " + Shown(shown.hasTitle, shown.title, kBuiltInTitle);
  for (int i = 0; i < setup_ini::kCreditLines; ++i) {
    text += "  credit " + std::to_string(i + 1) + ": " + Shown(shown.hasCredit[i], shown.credits[i], kBuiltInCredits[i]);
  }
  if (shown.hasLogo) {
    text += "  logo:     " + shown.logoName + ", " + std::to_string(shown.logo.width) + " x " +
            std::to_string(shown.logo.height) + " pixels, scaled to fit its frame with its proportions kept\n";
  } else {
    text += "  logo:     the built-in logo\n";
  }
  if (!shown.language.empty()) text += "  language: " + shown.language + "\n";
  text += "  modes:    ";
  for (int i = 0; i < shown.modes.table.count; ++i) {
    text += (i == 0 ? "" : ", ") + ModeEntryText(shown.modes.table.entries[i]);
  }
  text += shown.modes.fromTeam ? " (line " + std::to_string(shown.modes.line) + "; desktop: the player's desktop size)\n"
                               : " (built in)\n";
  if (shown.problems.empty()) {
    text += "Nothing refused.\n";
    return text;
  }
  text += "Refused (the dialog keeps its built-in text or logo for these):\n";
  for (const branding::Problem& problem : shown.problems) {
    // A line number of 0 stands for no line: 7 gives "file:7: reason", 0 gives "file: reason".
    text += "  " + problem.file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") + ": " +
            problem.reason + "\n";
  }
  return text;
}

}  // namespace devinfo
