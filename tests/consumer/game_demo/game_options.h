// The game's command line.
#ifndef GAME_DEMO_GAME_OPTIONS_H_
#define GAME_DEMO_GAME_OPTIONS_H_

#include <string>

struct GameOptions {
  long frames = -1;        // frames to present before exiting; -1: until Esc
  bool json = false;       // one JSON object on standard output at the end
  std::string screenshot;  // where the last frame goes as a BMP; empty: nowhere
};

// Parses argv[1..argc). False with *error set for an unknown option, a
// missing value or a frame count that is not a whole number from 1 to
// 1000000.
bool ParseGameOptions(int argc, char** argv, GameOptions* options, std::string* error);

extern const char kGameUsage[];

#endif  // GAME_DEMO_GAME_OPTIONS_H_
