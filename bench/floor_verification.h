// What a game that trusts nothing checks before it starts the choice in
// setup.cfg, with bare platform calls: that the chosen driver is among those
// DirectDraw reports, that it offers the chosen mode, and that it has a
// Direct3D device of the chosen name.
#ifndef BENCH_FLOOR_VERIFICATION_H_
#define BENCH_FLOOR_VERIFICATION_H_

#include <string>

#include "enum/d3dx.h"

struct VerifiedChoice {
  IDirectDraw7* directDraw = nullptr;  // the chosen driver's, one reference
  IDirect3D7* direct3D = nullptr;      // of directDraw, one reference
  GUID deviceType = {};
};

// True with *verified filled (the caller releases both interfaces); false
// with nothing held and *failure saying what is not there.
bool VerifyChoice(const SetupChoice& choice, VerifiedChoice* verified, std::string* failure);

#endif  // BENCH_FLOOR_VERIFICATION_H_
