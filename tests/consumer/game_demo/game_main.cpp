// game-demo: a sample game that starts what the player chose in setup.exe.
// It reads setup.cfg from its working folder, finds the chosen Direct3D
// device, mode and sound device on this machine, and draws a triangle full
// screen, frame after frame, until Esc.
//
//   game-demo [--frames N] [--json] [--screenshot FILE.bmp]
//
// Exit codes: 0 it ran; 1 an output could not be written; 2 bad options;
// 3 setup.cfg missing or damaged (run setup.exe); 4 the chosen device or
// mode cannot be started on this machine.
#include <cstdio>
#include <string>

#include "enum/d3dx_setup.h"
#include "frame_image.h"
#include "game_display.h"
#include "game_options.h"
#include "game_report.h"
#include "game_sound.h"
#include "game_window.h"
#include "hresult_text.h"
#include "process_clock.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitOutput = 1;
constexpr int kExitOptions = 2;
constexpr int kExitSetupFile = 3;
constexpr int kExitCannotStart = 4;

// How long a device that opened may take to start consuming the tone.
constexpr DWORD kSoundStartWait = 1000;

// What the player is told when setup.cfg cannot be used.
std::string SetupFileProblem(HRESULT result, const SetupParseError& error) {
  const std::string runSetup = "run setup.exe first to choose the device, mode and sound";
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
      result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    return std::string(D3DX_SETUP_FILE_NAME) + " not found: " + runSetup;
  }
  if (result == E_FAIL && error.line == 0) {
    return std::string(D3DX_SETUP_FILE_NAME) + " is not a plain file of at most " +
           std::to_string(D3DX_SETUP_FILE_MAX_SIZE) + " bytes: " + runSetup;
  }
  if (result == E_FAIL) {
    return std::string(D3DX_SETUP_FILE_NAME) + " is damaged at line " + std::to_string(error.line) +
           ", column " + std::to_string(error.column) + " (" + error.message + "): " + runSetup;
  }
  return std::string(D3DX_SETUP_FILE_NAME) + " cannot be read (" + HResultText(result) + "): " +
         runSetup;
}

// The notes for what was found otherwise than chosen.
void NoteMismatches(const SetupChoice& choice, const SetupResolution& resolution,
                    std::vector<std::string>* notes) {
  if (const char* text = D3DXDeviceMismatchText(resolution)) {
    notes->push_back(std::string(text) + ": \"" + choice.deviceName +
                     "\" is not on this machine; starting the default device \"" +
                     resolution.device.name + "\"");
  }
  if (const char* text = D3DXSoundMismatchText(resolution)) {
    std::string note = text;
    if (resolution.soundMatch == D3DX_SOUND_MATCH_GONE) {
      note += std::string(": \"") + choice.soundName + "\" is not on this machine; no sound";
    }
    notes->push_back(note);
  }
}

// Draws until Esc, or until options.frames frames were shown; the tone is
// checked between frames.
bool RunFrames(const GameOptions& options, GameDisplay* display, GameSound* sound,
               GameReport* report) {
  while ((options.frames < 0 || report->framesPresented < options.frames) && PumpGameMessages()) {
    bool presented = false;
    if (!display->PresentFrame(&presented, &report->error)) return false;
    if (presented) {
      if (report->framesPresented++ == 0) report->firstFrameMilliseconds = MillisecondsSinceStart();
    }
    if (sound->opened()) sound->CheckPlaying();
  }
  return true;
}

// Starts the game and runs it; the exit code.
int RunGame(const GameOptions& options, GameReport* report) {
  SetupParseError parseError = {};
  // Wherever setup.exe left this player's choice: the player's own copy of
  // an installed game, the working folder, or beside the game.
  static SetupFileSource source;
  HRESULT readResult = D3DXReadSetupChoice(&report->choice, &parseError, &source);
  report->setupFile = source.pathUtf8;
  // A first start without setup.exe: the choice setup.exe /auto would
  // write. A file that is there but damaged is the player's to mend.
  if (readResult == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    const HRESULT bestResult = D3DXBestSetupChoice(&report->choice);
    if (FAILED(bestResult)) {
      report->error = "no setup.cfg, and no device to choose (" + HResultText(bestResult) +
                      "): run setup.exe first to choose the device, mode and sound";
      return kExitSetupFile;
    }
    readResult = S_OK;
    report->bestChoice = true;
    report->notes.push_back("no setup.cfg: starting the best choice for this machine (setup.exe changes it)");
  }
  if (FAILED(readResult)) {
    report->error = SetupFileProblem(readResult, parseError);
    return kExitSetupFile;
  }
  report->setupRead = true;
  const SetupChoice& choice = report->choice;

  const HRESULT resolveResult = D3DXResolveSetupChoice(choice, &report->resolution);
  if (FAILED(resolveResult)) {
    report->error = "no Direct3D device found on this machine: " + HResultText(resolveResult);
    return kExitCannotStart;
  }
  report->resolved = true;
  report->resolvedMilliseconds = MillisecondsSinceStart();
  const SetupResolution& resolution = report->resolution;
  NoteMismatches(choice, resolution, &report->notes);
  SetupModeCheck modeCheck = {};
  const HRESULT checkResult = D3DXCheckSetupMode(choice, &modeCheck);
  if (FAILED(checkResult)) {
    report->error = "the game's modes could not be checked: " + HResultText(checkResult);
    return kExitCannotStart;
  }
  // Not offered by the device, or not one of the team's Modes= in the
  // setup.ini beside the game.
  const char* modeText = D3DXModeMismatchText(resolution);
  if (modeText == nullptr) modeText = D3DXModeTableMismatchText(modeCheck);
  if (const char* text = modeText) {
    report->error = std::string(text) + ": " +
                    ModeText(choice.width, choice.height, choice.bitsPerPixel) + " on \"" +
                    resolution.device.name + "\"";
    return kExitCannotStart;
  }

  HWND window = CreateGameWindow();
  if (window == nullptr) {
    report->error = "CreateWindowEx failed: error " + std::to_string(GetLastError());
    return kExitCannotStart;
  }
  GameDisplay display;
  // The layer found the device on DirectDraw and Direct3D objects of its
  // own: starting on them saves making them again. Should it not hand them
  // over, the display makes its own.
  IDirectDraw7* directDraw = nullptr;
  IDirect3D7* direct3D = nullptr;
  if (SUCCEEDED(D3DXGetDeviceInterfaces(resolution.device.handle, &directDraw, &direct3D))) {
    display.Adopt(directDraw, direct3D);
  }
  // The layer's work is done: ending it drops its references, so the
  // display's own last Release ends the objects and the desktop has its
  // mode back.
  D3DXUninitialize();
  const bool started = display.Start(window, resolution.device, resolution.mode, &report->error);
  report->displayModeSet = display.displayModeSet();
  report->deviceCreated = display.deviceCreated();
  if (!started) return kExitCannotStart;
  report->displayStartedMilliseconds = MillisecondsSinceStart();

  GameSound sound;
  if (resolution.soundMatch == D3DX_SOUND_MATCH_DESCRIPTION) {
    std::string failure;
    if (!sound.Start(window, resolution.soundHasGuid ? &resolution.soundGuid : nullptr, &failure)) {
      report->notes.push_back("sound device not started: " + failure);
    }
    report->soundOpened = sound.opened();
  }

  if (!RunFrames(options, &display, &sound, report)) return kExitCannotStart;
  if (sound.opened()) {
    report->soundPlayed = sound.WaitUntilPlaying(kSoundStartWait);
    if (!report->soundPlayed) report->notes.push_back("the sound device did not play the tone");
  }

  if (report->framesPresented == 0) {
    if (!options.screenshot.empty()) {
      report->error = "no frame was shown, so there is no screenshot";
      return kExitOutput;
    }
    return kExitOk;
  }
  FrameImage frame;
  std::string failure;
  if (!display.ReadScreen(&frame, &failure)) {
    report->notes.push_back("the last frame could not be read: " + failure);
    if (!options.screenshot.empty()) {
      report->error = "screenshot not written: " + failure;
      return kExitOutput;
    }
    return kExitOk;
  }
  report->centerPixel = PixelText(frame, frame.width / 2, frame.height / 2);
  if (!options.screenshot.empty()) {
    const HRESULT written = WriteBmpFile(options.screenshot, frame);
    if (FAILED(written)) {
      report->error = "screenshot " + options.screenshot + " not written: " + HResultText(written);
      return kExitOutput;
    }
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  GameOptions options;
  std::string optionError;
  if (!ParseGameOptions(argc, argv, &options, &optionError)) {
    std::fprintf(stderr, "game-demo: %s\n%s", optionError.c_str(), kGameUsage);
    return kExitOptions;
  }
  GameReport report;
  int exitCode = RunGame(options, &report);
  // The display and sound are released by now: the desktop has its mode
  // back before the player reads anything. A run that stopped before the
  // hand-over ends the layer here.
  D3DXUninitialize();
  for (const std::string& note : report.notes) {
    std::fprintf(stderr, "game-demo: note: %s\n", note.c_str());
  }
  if (!report.error.empty()) std::fprintf(stderr, "game-demo: %s\n", report.error.c_str());
  if (options.json) {
    const std::string line = GameReportJson(report) + "\n";
    const bool printed = std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (!printed && exitCode == kExitOk) exitCode = kExitOutput;
  }
  return exitCode;
}
