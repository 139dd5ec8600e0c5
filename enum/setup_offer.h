// What the setup dialog offers: which devices it lists, and which modes of a
// listed device. The dialog fills its lists by these rules and devinfo
// explains them by the same ones, so the two cannot drift apart.
#ifndef ENUM_SETUP_OFFER_H_
#define ENUM_SETUP_OFFER_H_

#include "enum/d3dx.h"

// The dialog describes the devices of handles 0 .. kMaxDescribedDevices - 1
// and fetches the first kMaxFetchedModes entries of a device's plain mode
// list; nothing beyond is ever looked at.
constexpr int kMaxDescribedDevices = 32;
constexpr int kMaxFetchedModes = 64;
constexpr int kMaxAllowedModes = 64;

// One display mode the game runs in; the refresh field is not compared.
struct AllowedMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  DWORD refreshRate;
};

// The game's modes: 512x384, 640x480 and 800x600, each at 16 and 32 bits.
// Entries 0 .. allowedModeCount - 1 are in use.
extern AllowedMode AllowedModeTable[kMaxAllowedModes];
extern int allowedModeCount;

// True when AllowedModeTable holds the mode's width, height and depth.
bool IsAllowedMode(const VideoMode& mode);

enum class DeviceOffer {
  kListed,
  kBeyondDeviceLimit,  // handle kMaxDescribedDevices or above
  kNotHardware,        // a software rasterizer, the null device, or no level
};

enum class ModeOffer {
  kListed,
  kBeyondModeLimit,  // index kMaxFetchedModes or above in the plain list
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
