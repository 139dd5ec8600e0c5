/*
 * Defines the dialog's shared tables and selections, all starting empty: counts at 0, so no table
 * element is in use, and selections at -1 or null.
 */
#include "app/setup_state.h"

DWORD deviceCount = 0;
DeviceDescription deviceDescriptions[kMaxDescribedDevices] = {};
DWORD modeCount = 0;
VideoMode modeRecords[kMaxTeamFetchedModes] = {};
int listedModeIndex[kMaxTeamFetchedModes] = {};
int listedModeCount = 0;
int selectedDriver = -1;
int selectedMode = -1;
int selectedSoundPosition = -1;
SoundDeviceRecord* selectedSoundRecord = nullptr;
int soundEnabled = 0;

SoundDeviceRecord soundDevices[kMaxSoundDevices] = {};
DWORD soundDeviceCount = 0;

SetupFileContents parsedSetup = {};
