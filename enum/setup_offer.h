// What the setup dialog offers: which devices it lists, and which modes of a
// listed device. The dialog fills its lists by these rules and devinfo
// explains them by the same ones, so the two cannot drift apart.
#ifndef ENUM_SETUP_OFFER_H_
#define ENUM_SETUP_OFFER_H_

#include "base/mode_table.h"
#include "base/team_modes.h"
#include "enum/d3dx.h"

// The dialog describes the devices of handles 0 .. kMaxDescribedDevices - 1
// and fetches the first kMaxFetchedModes entries of a device's plain mode
// list; nothing beyond is ever looked at. With a team's table it fetches up
// to kMaxTeamFetchedModes: a modern driver lists a hundred modes or more,
// sorted, and the wide ones a team names stand late among them.
constexpr int kMaxDescribedDevices = 32;
constexpr int kMaxFetchedModes = 64;
constexpr int kMaxTeamFetchedModes = 4096;

// The game's modes: the built-in six (512x384, 640x480 and 800x600, each at
// 16 and 32 bits) unless UseModeTable put a team's in their place.
// Entries 0 .. allowedModeCount - 1 are in use.
extern AllowedMode AllowedModeTable[kMaxAllowedModes];
extern int allowedModeCount;

// Makes the table in force the one IsAllowedMode and SetupModeOffer go by,
// its desktop entries given the desktop's size (0 x 0 when not known: they
// then allow nothing). A team's table also lifts the fetch limit to
// kMaxTeamFetchedModes; the built-in one keeps kMaxFetchedModes.
void UseModeTable(const ModesInForce& modes, DWORD desktopWidth, DWORD desktopHeight);

// UseModeTable with the running program's table (ProgramModesInForce) and
// the desktop's size now.
void UseProgramsModeTable();

// How many entries of a plain mode list the dialog fetches and filters
// under the table in force: kMaxFetchedModes or kMaxTeamFetchedModes.
int FetchedModeLimit();

// What UseModeTable was last given (the built-in six and no desktop before
// any call), for an account of the table in force.
struct ModeTableUse {
  ModesInForce modes;  // desktop entries as the file names them
  DWORD desktopWidth;  // 0 x 0: not known
  DWORD desktopHeight;
};
const ModeTableUse& ModeTableInUse();

// True when AllowedModeTable holds the mode's width, height and depth.
bool IsAllowedMode(const VideoMode& mode);

enum class DeviceOffer {
  kListed,
  kBeyondDeviceLimit,  // handle kMaxDescribedDevices or above
  kNotHardware,        // a software rasterizer, the null device, or no level
};

enum class ModeOffer {
  kListed,
  kBeyondModeLimit,  // index FetchedModeLimit() or above in the plain list
  kNotAllowed,       // not in AllowedModeTable
};

// Whether the dialog lists the device of `handle` whose description gave
// `hardwareLevel`: only hardware rasterisation and hardware transform and
// lighting devices are listed.
DeviceOffer SetupDeviceOffer(DWORD handle, DWORD hardwareLevel);

// Whether the dialog lists entry `index` of a listed device's plain mode
// list, `mode`.
ModeOffer SetupModeOffer(DWORD index, const VideoMode& mode);

#endif  // ENUM_SETUP_OFFER_H_
