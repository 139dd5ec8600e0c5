// The game's side of setup.cfg for C++ callers: parse the three lines the
// setup program wrote, and find the chosen device, mode and sound device on
// this machine. The records and functions are the C interface's
// (enum/d3dx_c.h, documented there); this header adds overloads that take
// the resolution by reference, each a call of the C function.
//
// The parser accepts what the setup program writes (lines ending in CR LF or
// LF) and what an editor adds to it without meaning; what it refuses it
// names by line and column.
// Resolving goes through the enumeration layer's public functions and
// DirectSound's device enumeration, so it sees what the setup dialog saw.
// Everything runs on the caller's thread.
#ifndef ENUM_D3DX_SETUP_H_
#define ENUM_D3DX_SETUP_H_

#include "enum/d3dx.h"

// The choice the game would start, wherever it lies, when the caller has
// no use for which file held it.
inline HRESULT D3DXReadSetupChoice(SetupChoice* choice, SetupParseError* error) {
  return D3DXReadSetupChoice(choice, error, nullptr);
}

inline HRESULT D3DXResolveSetupChoice(const SetupChoice& choice, SetupResolution* resolution) {
  return D3DXResolveSetupChoice(&choice, resolution);
}

inline const char* D3DXDeviceMismatchText(const SetupResolution& resolution) {
  return D3DXDeviceMismatchText(&resolution);
}

inline const char* D3DXModeMismatchText(const SetupResolution& resolution) {
  return D3DXModeMismatchText(&resolution);
}

inline const char* D3DXSoundMismatchText(const SetupResolution& resolution) {
  return D3DXSoundMismatchText(&resolution);
}

inline HRESULT D3DXCheckSetupMode(const SetupChoice& choice, SetupModeCheck* check) {
  return D3DXCheckSetupMode(&choice, check);
}

inline const char* D3DXModeTableMismatchText(const SetupModeCheck& check) {
  return D3DXModeTableMismatchText(&check);
}

#endif  // ENUM_D3DX_SETUP_H_
