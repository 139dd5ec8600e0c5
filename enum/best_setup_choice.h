// The choice the setup program would make for a player who asks for none:
// what `setup.exe /auto` writes and what a game without setup.cfg starts
// (D3DXBestSetupChoice).
#ifndef ENUM_BEST_SETUP_CHOICE_H_
#define ENUM_BEST_SETUP_CHOICE_H_

#include "enum/d3dx.h"
#include "enum/setup_offer.h"

// Where the best choice stands in the setup program's own tables, so that
// its write can be handed exactly what OK would hand it.
struct BestSetupPick {
  DeviceDescription device;  // the chosen device's description
  DWORD modeIndex;           // index of the mode in the device's plain list
  VideoMode mode;            // that entry
  bool soundEnabled;
  int soundPosition;  // position in the sorted sound list; -1 when disabled
  GUID soundGuid;     // all zero for the device reported without one
  char soundDescription[D3DX_SETUP_TEXT_SIZE];
};

// Finds the best choice for this machine through the layer (initialised
// here when it is not; left running for the caller) and DirectSound:
//  - the device: the best-device request for hardware transform and
//    lighting, then for hardware rasterisation, then every other device the
//    dialog lists, T&L first, by handle; the first of these that offers a
//    mode of the table;
//  - the mode: the first entry of the table in force (AllowedModeTable;
//    UseProgramsModeTable makes it the one beside the running program),
//    in the table's order, that the device offers among the entries of its
//    plain list the dialog looks at, at its first index there;
//  - the sound: DirectSound's default device (the one reported without a
//    GUID, else the first reported) with sounds on, at the position the
//    dialog's sorted list gives it; sounds off when none is reported.
// S_OK with *pick filled; RESULT_NO_HARDWARE_DEVICE when no listed device
// offers a mode of the table; the layer's failure when it has no devices
// (RESULT_BUSY from inside a call of the layer). *pick is untouched on
// failure.
HRESULT FindBestSetupChoice(BestSetupPick* pick);

// The pick as setup.cfg would state it once written.
void BestPickToChoice(const BestSetupPick& pick, SetupChoice* choice);

#endif  // ENUM_BEST_SETUP_CHOICE_H_
