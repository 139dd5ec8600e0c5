// What the dialog shows of the game team's setup.ini and logo, resolved for
// one language: each text and the picture either the team's or, where the
// file has none or it was refused, the dialog's built-in one. setup.exe
// shows this; devinfo --branding prints it with every refusal.
#ifndef APP_BRANDING_H_
#define APP_BRANDING_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/setup_ini.h"
#include "base/team_file.h"
#include "base/team_modes.h"
#include "platform/bmp_image.h"

namespace branding {

constexpr const char* kIniName = setup_ini::kFileName;
// A 1024 x 1024 picture of 32 bits is 4 MiB and its header: room for that
// and no more.
constexpr size_t kMaxLogoBytes = 5 * 1024 * 1024;
constexpr int kMaxLogoSide = 1024;

struct Problem {
  std::string file;    // setup.ini, or the picture's name
  int line;            // setup.ini's line; 0 for the file as a whole
  std::string reason;
};

struct Branding {
  bool iniRead = false;  // setup.ini was there and read (refused lines or not)
  bool hasTitle = false;
  std::string title;  // UTF-8
  bool hasCredit[setup_ini::kCreditLines] = {};
  std::string credits[setup_ini::kCreditLines];
  bool hasLogo = false;  // the picture was read; logoName names it
  std::string logoName;
  bmp::Image logo;
  std::string language;  // [Setup]'s Language=, empty when none
  ModesInForce modes = {BuiltInModeTable(), false, 0};  // [Setup]'s Modes=, else the built-in six
  std::vector<Problem> problems;  // in the order of the files and their lines
};

// The texts `ini` gives for the language its [Setup] names with Language=,
// or else for `language` (the player's, as SetupIni::Find takes it); its
// refusals as problems of setup.ini, and the logo's name; no file is read.
Branding FromIni(const setup_ini::SetupIni& ini, std::string_view language);

// Reads setup.ini in `folder`, and the picture it names beside it, for a
// language as FromIni chooses it. A missing setup.ini gives the built-in dialog and no problem;
// anything refused is a problem and keeps the built-in text or picture.
Branding Load(const FolderName& folder, std::string_view language);

}  // namespace branding

#endif  // APP_BRANDING_H_
