// Whether a setup.cfg choice is one of the game's modes. This is the game
// team's table, not the machine: a mode the device offers may still be one
// the team never meant the game to run in.
#include "base/desktop_size.h"
#include "base/team_modes.h"
#include "enum/d3dx_setup.h"
#include "enum/export_guard.h"

namespace {

HRESULT FailureResult(HRESULT result) { return result; }
const char* NoText(HRESULT) { return nullptr; }

}  // namespace

HRESULT D3DX_CALL D3DXCheckSetupMode(const SetupChoice* choice, SetupModeCheck* check) {
  return Guarded(FailureResult, [&]() -> HRESULT {
    if (choice == nullptr || check == nullptr) return E_INVALIDARG;
    // The table the setup program beside the game goes by: the same
    // setup.ini, read the same way, and the desktop as it is before the
    // game sets a mode.
    const ModesInForce modes = ProgramModesInForce();
    DWORD width = 0;
    DWORD height = 0;
    DesktopSize(&width, &height);
    const ModeTable table = ResolveDesktop(modes.table, width, height);
    SetupModeCheck found{};
    found.modeAllowed = TableAllows(table, choice->width, choice->height, choice->bitsPerPixel) ? 1 : 0;
    found.modeTableOfTeam = modes.fromTeam ? 1 : 0;
    *check = found;
    return S_OK;
  });
}

const char* D3DX_CALL D3DXModeTableMismatchText(const SetupModeCheck* check) {
  return Guarded(NoText, [&]() -> const char* {
    if (check == nullptr) return nullptr;
    // The built-in six are the setup program's offer, not a team's rule: a
    // game without Modes= has always started any mode its device offers.
    return check->modeTableOfTeam && !check->modeAllowed ? "mode not among the game's modes" : nullptr;
  });
}
