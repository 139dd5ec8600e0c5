// The mode table in force for a game: the team's Modes= line of [Setup] in
// the setup.ini beside the program, or the built-in six. The setup dialog,
// devinfo and the game's side all ask here, so they never disagree.
#ifndef BASE_TEAM_MODES_H_
#define BASE_TEAM_MODES_H_

#include "base/mode_table.h"
#include "base/setup_ini.h"
#include "base/team_file.h"

struct ModesInForce {
  ModeTable table;  // desktop entries not yet resolved (ResolveDesktop)
  bool fromTeam;    // a Modes= line gave it; false: the built-in six
  int line;         // that line of setup.ini; 0 when built in
};

// The table `ini` gives. A Modes= line the parser refused is not in `ini`,
// so the built-in table is in force then, as for a file without one.
ModesInForce ModesOf(const setup_ini::SetupIni& ini);

// Reads setup.ini in `folder` as the dialog does (ReadTeamFile). A missing
// file, one refused whole or one without an accepted Modes= line gives the
// built-in table.
ModesInForce LoadModesInForce(const FolderName& folder);

// The table in force for the running program: that of the setup.ini beside
// its file (ProgramFolder), or the built-in six when the platform cannot
// say where that is.
ModesInForce ProgramModesInForce();

#endif  // BASE_TEAM_MODES_H_
