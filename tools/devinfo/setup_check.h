// Whether the choice in setup.cfg in the working folder still matches this
// machine, found as the game finds it (enum/d3dx_setup.h).
#ifndef TOOLS_DEVINFO_SETUP_CHECK_H_
#define TOOLS_DEVINFO_SETUP_CHECK_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enum/d3dx_setup.h"

namespace devinfo {

struct SetupFileCheck {
  enum class State {
    kMissing,      // no setup.cfg in the working folder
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
  // The file's first lines as text, control characters escaped; for a
  // file that is there (even a damaged one).
  std::vector<std::string> lines;
};

// Reads setup.cfg and resolves it through the layer, which it starts and
// shuts down again.
SetupFileCheck CheckSetupFile();

// One line per choice: what the file says and whether it still matches;
// or why there is nothing to match.
std::string SetupCheckText(const SetupFileCheck& check);

// {"state": "missing" | "unreadable" | "damaged" | "noDevice" | "read",
//  ["error": why, for the middle three,] and when read "driver", "mode" and
//  "sound", each with what the file says, "matches" and, when it does not,
//  "reason"}.
nlohmann::ordered_json SetupCheckJson(const SetupFileCheck& check);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_SETUP_CHECK_H_
