// What a run of the game did, for the player and for tests: one JSON
// object.
#ifndef GAME_DEMO_GAME_REPORT_H_
#define GAME_DEMO_GAME_REPORT_H_

#include <string>
#include <vector>

#include "enum/d3dx_setup.h"

struct GameReport {
  bool setupRead = false;   // choice holds what setup.cfg says (or, with
                            // bestChoice, what it would say)
  bool bestChoice = false;  // no setup.cfg: choice is D3DXBestSetupChoice's
  SetupChoice choice = {};
  std::string setupFile;  // the file the choice was read from, UTF-8; empty: none
  bool resolved = false;  // resolution holds what was found on this machine
  SetupResolution resolution = {};
  bool displayModeSet = false;
  bool deviceCreated = false;
  long framesPresented = 0;
  // Milliseconds from the process's start to the end of a step; < 0: the
  // step was not reached.
  double resolvedMilliseconds = -1;      // the choice found on this machine
  double displayStartedMilliseconds = -1;  // mode set and device created
  double firstFrameMilliseconds = -1;    // the first Flip returned
  std::string centerPixel;             // "#RRGGBB"; empty: not read
  bool soundOpened = false;
  bool soundPlayed = false;
  std::vector<std::string> notes;
  std::string error;  // why the game stopped; empty when it ran
};

// The report as one line of JSON. Names from setup.cfg or the machine that
// are not UTF-8 have their bad bytes replaced, so the line always parses.
std::string GameReportJson(const GameReport& report);

#endif  // GAME_DEMO_GAME_REPORT_H_
