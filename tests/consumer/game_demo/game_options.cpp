/*
 * Turns the command line into a GameOptions, reading left to right and stopping at the first
 * argument it cannot accept. Values gather in a local copy that is assigned at the end, so a
 * failed parse leaves *options untouched. A repeated option overwrites the earlier value.
 */
#include "game_options.h"

#include <cstring>

const char kGameUsage[] =
    "usage: game-demo [--frames N] [--json] [--screenshot FILE.bmp]\n"
    "Starts the device, mode and sound device chosen in setup.exe (setup.cfg in\n"
    "the working folder) and draws until Esc or N frames.\n";

namespace {

// A frame count as digits only; no sign, no spaces, no overflow.
bool ParseFrameCount(const char* text, long* frames) {
  constexpr long kMaxFrames = 1000000;
  if (*text == '\0') return false;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    // Checked after each digit, so value is at most 1000000 before the next multiplication and the
    // largest intermediate, 10000009, fits a 32-bit long.
    if (value > kMaxFrames) return false;
  }
  // Catches "0" and "000", which pass the digit test.
  if (value < 1) return false;
  *frames = value;
  return true;
}

}  // namespace

bool ParseGameOptions(int argc, char** argv, GameOptions* options, std::string* error) {
  GameOptions parsed;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    const bool takesValue =
        std::strcmp(option, "--frames") == 0 || std::strcmp(option, "--screenshot") == 0;
    // Guarantees that argv[++i] below is in range. The next argument is taken as the value
    // whatever it looks like.
    if (takesValue && i + 1 >= argc) {
      *error = std::string(option) + " needs a value";
      return false;
    }
    if (std::strcmp(option, "--json") == 0) {
      parsed.json = true;
    } else if (std::strcmp(option, "--frames") == 0) {
      if (!ParseFrameCount(argv[++i], &parsed.frames)) {
        *error = std::string("--frames needs a whole number from 1 to 1000000, not \"") + argv[i] +
                 "\"";
        return false;
      }
    } else if (std::strcmp(option, "--screenshot") == 0) {
      parsed.screenshot = argv[++i];
      if (parsed.screenshot.empty()) {
        *error = "--screenshot needs a file name";
        return false;
      }
    } else {
      *error = std::string("unknown option \"") + option + "\"";
      return false;
    }
  }
  *options = parsed;
  return true;
}
