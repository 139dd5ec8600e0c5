// The one comparison of a name in setup.cfg with a name reported now, which
// the game's resolution and the setup program's preselection share, so that
// the dialog shows the choice the game would start.
#ifndef ENUM_SETUP_NAMES_H_
#define ENUM_SETUP_NAMES_H_

#include <cstddef>

#include "enum/d3dx_c.h"

// True when `reported` (a terminated text of any length), written into
// setup.cfg now, would read back as `chosen`: its first 255 bytes, each CR
// and LF as a space, the spaces and tabs at the end of either not compared.
// `chosen` is read only within its array, terminated or not.
bool SetupNamesMatch(const char* reported, const char (&chosen)[D3DX_SETUP_TEXT_SIZE]);

#endif  // ENUM_SETUP_NAMES_H_
