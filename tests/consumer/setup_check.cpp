// setup-check: what this machine makes of the setup.cfg the game would read
// (the player's own copy, the working folder's, or the one beside the
// program). It prints the choice the file states and how each part of it was
// found, as a game that reads the file would find it.
//
//   setup-check                   (Linux: setup-check --machine FILE)
//
// Exit status: 0 when the device, the mode and the sound device (or no
// sound, as chosen) are found as chosen; 1 when something must fall back;
// 2 when setup.cfg is missing or damaged or the machine has no device;
// 3 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "enum/d3dx_setup.h"
#ifndef _WIN32
#include "platform/sim/sim_control.h"
#endif

namespace {

const char* DeviceMatchText(SetupDeviceMatch match) {
  switch (match) {
    case D3DX_DEVICE_MATCH_NAME_AND_HANDLE:
      return "found by name and handle";
    case D3DX_DEVICE_MATCH_NAME:
      return "found by name under another handle";
    case D3DX_DEVICE_MATCH_DEFAULT:
      break;
  }
  return "device gone, the default device instead";
}

std::string GuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof(text), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

// Takes the command line; false after printing why it is not one.
bool ReadOptions(int argc, char** argv) {
#ifndef _WIN32
  if (argc == 3 && std::strcmp(argv[1], "--machine") == 0) {
    std::string error;
    if (sim::LoadMachineFile(argv[2], &error)) return true;
    std::fprintf(stderr, "setup-check: %s\n", error.c_str());
    return false;
  }
  if (argc == 1) return true;
  std::fprintf(stderr, "usage: setup-check [--machine FILE]\n");
#else
  if (argc == 1) return true;
  std::fprintf(stderr, "usage: setup-check\n");
#endif
  (void)argv;
  return false;
}

int Check() {
  SetupChoice choice;
  SetupParseError error;
  // The file the game would read: the player's own copy, the working
  // folder's, or the one beside the program.
  static SetupFileSource source;
  const HRESULT read = D3DXReadSetupChoice(&choice, &error, &source);
  if (source.place != D3DX_SETUP_PLACE_NONE) std::printf("setup.cfg read: %s\n", source.pathUtf8);
  if (read == E_FAIL) {
    std::printf("setup.cfg: line %d, column %d: %s\n", error.line, error.column, error.message);
    return 2;
  }
  if (FAILED(read)) {
    std::printf("setup.cfg: cannot be read (0x%08lX)\n",
                static_cast<unsigned long>(static_cast<DWORD>(read)));
    return 2;
  }
  std::printf("chosen device: [%d] %s\n", choice.deviceHandle, choice.deviceName);
  std::printf("chosen mode:   [%d] %lux%lux%lu\n", choice.modeIndex,
              static_cast<unsigned long>(choice.width), static_cast<unsigned long>(choice.height),
              static_cast<unsigned long>(choice.bitsPerPixel));
  if (choice.soundEnabled) {
    std::printf("chosen sound:  [%d] %s\n", choice.soundPosition, choice.soundName);
  } else {
    std::printf("chosen sound:  disabled\n");
  }

  SetupResolution found;
  const HRESULT resolved = D3DXResolveSetupChoice(choice, &found);
  if (FAILED(resolved)) {
    std::printf("no device on this machine (0x%08lX)\n",
                static_cast<unsigned long>(static_cast<DWORD>(resolved)));
    return 2;
  }
  std::printf("device: [%lu] %s: %s\n", static_cast<unsigned long>(found.device.handle),
              found.device.name, DeviceMatchText(found.deviceMatch));
  if (found.modeOffered) {
    std::printf("mode: %lux%lux%lu: offered at index %lu\n",
                static_cast<unsigned long>(found.mode.width),
                static_cast<unsigned long>(found.mode.height),
                static_cast<unsigned long>(found.mode.bitsPerPixel),
                static_cast<unsigned long>(found.modeIndex));
  } else {
    std::printf("mode: %s\n", D3DXModeMismatchText(found));
  }
  if (found.soundMatch == D3DX_SOUND_MATCH_DESCRIPTION) {
    std::printf("sound: %s: found, %s\n", found.soundDescription,
                found.soundHasGuid ? GuidText(found.soundGuid).c_str() : "the default device");
  } else {
    std::printf("sound: %s\n", D3DXSoundMismatchText(found));
  }
  const bool fallsBack = D3DXDeviceMismatchText(found) != nullptr || !found.modeOffered ||
                         found.soundMatch == D3DX_SOUND_MATCH_GONE;
  return fallsBack ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadOptions(argc, argv)) return 3;
  const int status = Check();
  D3DXUninitialize();
  return status;
}
