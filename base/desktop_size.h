// The player's desktop size, which a `desktop` entry of the mode table
// stands for (base/mode_table.h).
#ifndef BASE_DESKTOP_SIZE_H_
#define BASE_DESKTOP_SIZE_H_

#include "platform/platform.h"

// The primary display's size in pixels as it is now: the desktop's, while
// no program has set a mode of its own (the setup dialog never does, and a
// game asks before it starts its mode). Physical pixels, whatever DPI the
// program is aware of. False, *width and *height untouched, when the
// platform cannot say.
bool DesktopSize(DWORD* width, DWORD* height);

#endif  // BASE_DESKTOP_SIZE_H_
