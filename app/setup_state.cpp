#include "app/setup_state.h"

DWORD deviceCount = 0;
DeviceDescription deviceDescriptions[kMaxDescribedDevices] = {};
DWORD modeCount = 0;
VideoMode modeRecords[kMaxFetchedModes] = {};
int listedModeIndex[kMaxFetchedModes] = {};
int listedModeCount = 0;
int selectedDriver = -1;
int selectedMode = -1;
int selectedSoundPosition = -1;
SoundDeviceRecord* selectedSoundRecord = nullptr;
int soundEnabled = 0;

AllowedMode AllowedModeTable[kMaxAllowedModes] = {
    {512, 384, 16, 0}, {512, 384, 32, 0}, {640, 480, 16, 0},
    {640, 480, 32, 0}, {800, 600, 16, 0}, {800, 600, 32, 0},
};
int allowedModeCount = 6;

SoundDeviceRecord soundDevices[kMaxSoundDevices] = {};
DWORD soundDeviceCount = 0;

SetupFileContents parsedSetup = {};

bool IsAllowedMode(const VideoMode& mode) {
  for (int i = 0; i < allowedModeCount; ++i) {
    const AllowedMode& allowed = AllowedModeTable[i];
    if (allowed.width == mode.width && allowed.height == mode.height &&
        allowed.bitsPerPixel == mode.bitsPerPixel) {
      return true;
    }
  }
  return false;
}
