// Whether the choice in the setup.cfg that the game reads still matches this
// machine, found as the game finds it (enum/d3dx_setup.h): the player's own
// copy when there is one, else the working folder's file, else the one
// beside the program.
#ifndef TOOLS_DEVINFO_SETUP_CHECK_H_
#define TOOLS_DEVINFO_SETUP_CHECK_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enum/d3dx_setup.h"

namespace devinfo {

struct SetupFileCheck {
  enum class State {
    kMissing,      // no setup.cfg in any place the game looks
    kUnreadable,   // there, but it could not be opened or read
    kDamaged,      // read, but not as the setup program writes it
    kNotResolved,  // read, but the layer reports no device at all
    kResolved,
  };
  State state = State::kMissing;
  HRESULT result = 0;  // of the read, or of the resolution when kNotResolved
  SetupParseError parseError = {};
  SetupChoice choice = {};
  SetupResolution resolution = {};
  SetupModeCheck modeCheck = {};  // the game's mode table on the choice, when kResolved
  // Which file the game reads, and its path in UTF-8 (empty for none).
  SetupFilePlace place = D3DX_SETUP_PLACE_NONE;
  bool executableFolder = false;  // the place is the program's folder's, not the working folder's
  std::string path;
  // The first lines as text, control characters escaped, of the working
  // folder's file and of the player's own copy, for each that is there
  // (even a damaged one).
  std::vector<std::string> lines;
  bool hasPlayerCopy = false;
  std::vector<std::string> playerCopyLines;
};

// Reads setup.cfg and resolves it through the layer, which it starts and
// shuts down again.
SetupFileCheck CheckSetupFile();

// One line per choice: what the file says and whether it still matches;
// or why there is nothing to match.
std::string SetupCheckText(const SetupFileCheck& check);

// {"state": "missing" | "unreadable" | "damaged" | "noDevice" | "read",
//  ["file": the path read and "place": "player" | "executable", when it is
//  not the working folder's file,] ["error": why, for the middle three,] and when read "driver", "mode" and
//  "sound", each with what the file says, "matches" and, when it does not,
//  "reason"}.
nlohmann::ordered_json SetupCheckJson(const SetupFileCheck& check);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_SETUP_CHECK_H_
