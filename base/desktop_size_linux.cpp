// The simulated machine's display: the size its file gives the desktop.
#include "base/desktop_size.h"
#include "platform/sim/sim_control.h"

bool DesktopSize(DWORD* width, DWORD* height) { return sim::DesktopSize(width, height); }
