/*
 * Decides which devices and modes the setup dialog lists, from a mode table and fetch limit held
 * at file level. UseModeTable replaces both together, and later queries answer from them, so it
 * has to run before any query meant to follow a team's table.
 */
#include "enum/setup_offer.h"

#include "base/desktop_size.h"

AllowedMode AllowedModeTable[kMaxAllowedModes] = {
    {512, 384, 16, 0}, {512, 384, 32, 0}, {640, 480, 16, 0},
    {640, 480, 32, 0}, {800, 600, 16, 0}, {800, 600, 32, 0},
};
int allowedModeCount = 6;

namespace {

int fetchedModeLimit = kMaxFetchedModes;
ModeTableUse tableInUse = {ModesInForce{BuiltInModeTable(), false, 0}, 0, 0};

}  // namespace

void UseModeTable(const ModesInForce& modes, DWORD desktopWidth, DWORD desktopHeight) {
  const ModeTable table = ResolveDesktop(modes.table, desktopWidth, desktopHeight);
  // A negative count becomes 0 and one above kMaxAllowedModes becomes that maximum, so the copy
  // stays inside the array. Entries past the new count keep old values but are not read.
  allowedModeCount = table.count < 0 ? 0 : table.count > kMaxAllowedModes ? kMaxAllowedModes : table.count;
  for (int i = 0; i < allowedModeCount; ++i) AllowedModeTable[i] = table.entries[i];
  fetchedModeLimit = modes.fromTeam ? kMaxTeamFetchedModes : kMaxFetchedModes;
  tableInUse = ModeTableUse{modes, desktopWidth, desktopHeight};
}

void UseProgramsModeTable() {
  DWORD width = 0;
  DWORD height = 0;
  DesktopSize(&width, &height);
  UseModeTable(ProgramModesInForce(), width, height);
}

int FetchedModeLimit() { return fetchedModeLimit; }

const ModeTableUse& ModeTableInUse() { return tableInUse; }

bool IsAllowedMode(const VideoMode& mode) {
  for (int i = 0; i < allowedModeCount; ++i) {
    const AllowedMode& allowed = AllowedModeTable[i];
    if (IsDesktopEntry(allowed)) continue;  // a desktop of no known size
    if (allowed.width == mode.width && allowed.height == mode.height &&
        allowed.bitsPerPixel == mode.bitsPerPixel) {
      return true;
    }
  }
  return false;
}

DeviceOffer SetupDeviceOffer(DWORD handle, DWORD hardwareLevel) {
  // The handle is tested first: 32 is beyond the limit whatever its level.
  if (handle >= static_cast<DWORD>(kMaxDescribedDevices)) return DeviceOffer::kBeyondDeviceLimit;
  if (hardwareLevel != LEVEL_HW_RASTER && hardwareLevel != LEVEL_HW_TRANSFORM_LIGHTING) {
    return DeviceOffer::kNotHardware;
  }
  return DeviceOffer::kListed;
}

ModeOffer SetupModeOffer(DWORD index, const VideoMode& mode) {
  // Position outranks content: under the built-in table index 64 is refused even for 640x480 at 16
  // bits.
  if (index >= static_cast<DWORD>(fetchedModeLimit)) return ModeOffer::kBeyondModeLimit;
  return IsAllowedMode(mode) ? ModeOffer::kListed : ModeOffer::kNotAllowed;
}
