// Names of the platform's failure codes, so that a player's report says
// which step failed and how ("SetDisplayMode 800x600x32 failed:
// DDERR_UNSUPPORTED") instead of a bare number.
#ifndef GAME_DEMO_HRESULT_TEXT_H_
#define GAME_DEMO_HRESULT_TEXT_H_

#include <string>

#include "platform/platform.h"

// The DDERR_, D3DERR_, DSERR_ or generic name of `result`, or its value in
// hexadecimal ("0x887600FF") when it has no name here.
std::string HResultText(HRESULT result);

// "STEP failed: NAME".
std::string StepFailure(const std::string& step, HRESULT result);

#endif  // GAME_DEMO_HRESULT_TEXT_H_
