// game-start: the start of a game on the simulated machine, for the Linux
// scenario tests. It reads the choice as a game does (D3DXReadSetupChoice),
// resolves it (D3DXResolveSetupChoice, which reads the setup.ini beside
// this program), and starts the chosen mode on the device's own DirectDraw
// object unless the resolution says it may not.
//
//   game-start --machine FILE --windows-dir DIR
//
// Prints one line, "offered O allowed A team T", then either
// "refused: TEXT" (exit 4) or "started WxHxB" with the display's mode as
// the machine then has it (exit 0); 3 when setup.cfg cannot be read, 2 for
// a bad command line or machine, 1 when the start itself fails.
#include <cstdio>
#include <cstring>
#include <string>

#include "enum/d3dx_setup.h"
#include "platform/linux/host_settings.h"
#include "platform/sim/sim_control.h"

namespace {

// Any window handle: the simulated DirectDraw only asks that there is one.
HWND GameWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

int Start(const SetupResolution& resolution) {
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  if (FAILED(D3DXGetDeviceInterfaces(resolution.device.handle, &directDraw, &direct3D))) {
    std::printf("no interfaces\n");
    return 1;
  }
  HRESULT result = directDraw->SetCooperativeLevel(GameWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (SUCCEEDED(result)) {
    result = directDraw->SetDisplayMode(resolution.mode.width, resolution.mode.height,
                                        resolution.mode.bitsPerPixel, 0, 0);
  }
  const sim::DisplayModeNow now = sim::CurrentDisplayMode();
  if (SUCCEEDED(result)) {
    std::printf("started %lux%lux%lu\n", static_cast<unsigned long>(now.width),
                static_cast<unsigned long>(now.height), static_cast<unsigned long>(now.bitsPerPixel));
  } else {
    std::printf("start failed: 0x%08lX\n", static_cast<unsigned long>(result));
  }
  direct3D->Release();
  directDraw->Release();
  return SUCCEEDED(result) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string machine;
  std::string windows;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--machine") == 0) machine = argv[i + 1];
    if (std::strcmp(argv[i], "--windows-dir") == 0) windows = argv[i + 1];
  }
  std::string error;
  if (machine.empty() || windows.empty() || !sim::LoadMachineFile(machine, &error)) {
    std::fprintf(stderr, "game-start: %s\nusage: game-start --machine FILE --windows-dir DIR\n", error.c_str());
    return 2;
  }
  host::SetWindowsDirectory(windows);

  SetupChoice choice;
  SetupParseError parseError;
  if (D3DXReadSetupChoice(&choice, &parseError, nullptr) != S_OK) {
    std::printf("setup.cfg not read\n");
    return 3;
  }
  SetupResolution resolution;
  if (FAILED(D3DXResolveSetupChoice(choice, &resolution))) {
    std::printf("no device\n");
    return 4;
  }
  SetupModeCheck modeCheck;
  if (FAILED(D3DXCheckSetupMode(choice, &modeCheck))) {
    std::printf("mode not checked\n");
    return 4;
  }
  std::printf("offered %d allowed %d team %d\n", resolution.modeOffered, modeCheck.modeAllowed,
              modeCheck.modeTableOfTeam);
  int exitCode = 4;
  if (const char* text = D3DXModeMismatchText(resolution)) {
    std::printf("refused: %s\n", text);
  } else if (const char* tableText = D3DXModeTableMismatchText(modeCheck)) {
    std::printf("refused: %s\n", tableText);
  } else {
    exitCode = Start(resolution);
  }
  D3DXUninitialize();
  return exitCode;
}
