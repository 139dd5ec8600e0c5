// game-start-floor: the floor under the sample game's start, with bare
// platform calls and no layer, timed from process creation as game-demo
// times its own (firstFrameMs). Run in a folder holding setup.cfg.
//
//   game-start-floor --bare|--verified
//
//   --bare      trusts setup.cfg blindly and enumerates nothing: DirectDraw
//               of the primary display, the chosen mode, one frame.
//   --verified  what a game that trusts nothing must do: finds the chosen
//               driver among those reported, creates its DirectDraw object,
//               checks that it offers the chosen mode and has the chosen
//               device, then starts on that same object.
//
// Both then make the game's display calls: its window, its start, frames
// until one is shown. Prints one JSON line:
//   {"figure":"bare"|"verified","setupReadMs":..,["verifiedMs":..,]
//    "displayStartedMs":..,"firstFrameMs":..,"deviceType":"HAL"|..}
// Exit codes: 0 a frame was shown; 1 the line could not be written; 2 bad
// options; 3 setup.cfg missing or damaged; 4 the driver, mode or device is
// not there, or a step of the start failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/floor_verification.h"
#include "enum/d3dx.h"
#include "tests/consumer/game_demo/game_display.h"
#include "tests/consumer/game_demo/game_window.h"
#include "tests/consumer/game_demo/hresult_text.h"
#include "tests/consumer/game_demo/process_clock.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitOutput = 1;
constexpr int kExitOptions = 2;
constexpr int kExitSetupFile = 3;
constexpr int kExitCannotStart = 4;

// The game draws until a frame is shown; a frame lost this often means the
// display is not ours, and a benchmark must end.
constexpr int kMaxFrameAttempts = 100;

// The T&L HAL's description on the platform the benchmark runs on (Wine's
// ddraw). A bare start knows no more than its platform's constants: a chosen
// name ending in one of these starts the T&L HAL, any other the HAL, as the
// issue's own bare program did.
const char* const kTnLHalDescriptions[] = {
    "WINE Direct3D7 Hardware Transform and Lighting acceleration using WineD3D",
};

bool EndsWith(const char* text, const char* suffix) {
  const size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

const char* DeviceTypeName(const GUID& type) {
  if (IsEqualGUID(type, IID_IDirect3DTnLHalDevice)) return "T&L HAL";
  if (IsEqualGUID(type, IID_IDirect3DHALDevice)) return "HAL";
  return "other";
}

// ,"NAME":VALUE with the milliseconds to the microsecond.
std::string Member(const char* name, double milliseconds) {
  char value[64];
  std::snprintf(value, sizeof(value), "%.3f", milliseconds);
  return std::string(",\"") + name + "\":" + value;
}

struct Figures {
  double setupRead = -1, verified = -1, displayStarted = -1, firstFrame = -1;
  GUID deviceType = {};
};

// The bare start: DirectDraw of the primary display (the game's own call
// for a null driver GUID) whatever the chosen driver, the device type as
// above.
bool StartBare(const SetupChoice& choice, HWND window, GameDisplay* display, Figures* figures,
               std::string* failure) {
  figures->deviceType = IID_IDirect3DHALDevice;
  for (const char* description : kTnLHalDescriptions) {
    if (EndsWith(choice.deviceName, description)) figures->deviceType = IID_IDirect3DTnLHalDevice;
  }
  DeviceDescription device = {};
  device.deviceTypeGuid = figures->deviceType;
  return display->Start(window, device, VideoMode{choice.width, choice.height, choice.bitsPerPixel, 0},
                        failure);
}

int Run(bool verify, Figures* figures, std::string* failure) {
  SetupChoice choice;
  SetupParseError parseError = {};
  const HRESULT readResult = D3DXReadSetupFile(D3DX_SETUP_FILE_NAME, &choice, &parseError);
  if (readResult == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    *failure = std::string(D3DX_SETUP_FILE_NAME) + " not found: run setup.exe first";
    return kExitSetupFile;
  }
  if (FAILED(readResult)) {
    *failure = std::string(D3DX_SETUP_FILE_NAME) + " cannot be used (" + HResultText(readResult) +
               (parseError.message[0] != '\0' ? std::string(", ") + parseError.message : "") +
               "): run setup.exe first";
    return kExitSetupFile;
  }
  figures->setupRead = MillisecondsSinceStart();

  VerifiedChoice verified;
  if (verify) {
    if (!VerifyChoice(choice, &verified, failure)) return kExitCannotStart;
    figures->verified = MillisecondsSinceStart();
    figures->deviceType = verified.deviceType;
  }
  HWND window = CreateGameWindow();
  if (window == nullptr) {
    if (verified.direct3D != nullptr) verified.direct3D->Release();
    if (verified.directDraw != nullptr) verified.directDraw->Release();
    *failure = "CreateWindowEx failed: error " + std::to_string(GetLastError());
    return kExitCannotStart;
  }
  GameDisplay display;
  bool started = false;
  if (verify) {
    // The objects it checked the choice on: created once, as a game that
    // verifies its choice itself would.
    display.Adopt(verified.directDraw, verified.direct3D);
    DeviceDescription device = {};
    device.deviceTypeGuid = verified.deviceType;
    started = display.Start(window, device,
                            VideoMode{choice.width, choice.height, choice.bitsPerPixel, 0}, failure);
  } else {
    started = StartBare(choice, window, &display, figures, failure);
  }
  if (!started) return kExitCannotStart;
  figures->displayStarted = MillisecondsSinceStart();

  for (int attempt = 0; attempt < kMaxFrameAttempts; ++attempt) {
    if (!PumpGameMessages()) {
      *failure = "the window was closed before the first frame";
      return kExitCannotStart;
    }
    bool presented = false;
    if (!display.PresentFrame(&presented, failure)) return kExitCannotStart;
    if (presented) {
      figures->firstFrame = MillisecondsSinceStart();
      return kExitOk;
    }
  }
  *failure = "no frame was shown in " + std::to_string(kMaxFrameAttempts) + " tries: the surfaces stay lost";
  return kExitCannotStart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "--bare") != 0 && std::strcmp(argv[1], "--verified") != 0)) {
    std::fputs("usage: game-start-floor --bare|--verified (in a folder holding setup.cfg)\n", stderr);
    return kExitOptions;
  }
  const bool verify = std::strcmp(argv[1], "--verified") == 0;
  Figures figures;
  std::string failure;
  const int exitCode = Run(verify, &figures, &failure);
  if (exitCode != kExitOk) {
    std::fprintf(stderr, "game-start-floor: %s\n", failure.c_str());
    return exitCode;
  }
  std::string line = std::string("{\"figure\":\"") + (verify ? "verified" : "bare") + "\"";
  line += Member("setupReadMs", figures.setupRead);
  if (verify) line += Member("verifiedMs", figures.verified);
  line += Member("displayStartedMs", figures.displayStarted);
  line += Member("firstFrameMs", figures.firstFrame);
  line += std::string(",\"deviceType\":\"") + DeviceTypeName(figures.deviceType) + "\"}\n";
  const bool printed = std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return printed ? kExitOk : kExitOutput;
}
