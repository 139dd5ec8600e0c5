// ReadSetupFile on any content of setup.cfg: no crash, overrun, undefined
// behaviour, leak or hang; every name it keeps ends inside its field; and a
// choice it reads (the game's parser's), written back with WriteSetupFile,
// reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/setup_state.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "read_setup_file_fuzz: %s\n", what);
    std::abort();
  }
}

bool Terminated(const char (&text)[D3DX_SETUP_TEXT_SIZE]) { return std::memchr(text, '\0', sizeof(text)) != nullptr; }

// Writes the choice parsedSetup holds, as the dialog would on OK.
bool WriteParsedChoice() {
  const SetupChoice& saved = parsedSetup.choice;
  if (saved.deviceHandle < 0 || saved.deviceHandle >= kMaxDescribedDevices || saved.modeIndex < 0 ||
      saved.modeIndex >= kMaxTeamFetchedModes) {
    return false;
  }
  std::memcpy(deviceDescriptions[saved.deviceHandle].name, saved.deviceName, kTextSize);
  modeRecords[saved.modeIndex] = VideoMode{saved.width, saved.height, saved.bitsPerPixel, 0};
  selectedDriver = saved.deviceHandle;
  selectedMode = saved.modeIndex;
  static SoundDeviceRecord record;
  std::memcpy(record.description, saved.soundName, kTextSize);
  selectedSoundRecord = &record;
  selectedSoundPosition = saved.soundPosition;
  soundEnabled = saved.soundEnabled;
  return WriteSetupFile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // setup.cfg lives in the working folder: a folder of the run's own.
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary != nullptr ? temporary : "/tmp") + "/read_setup_file_XXXXXX";
  Check(mkdtemp(folder.data()) != nullptr && chdir(folder.c_str()) == 0, "no working folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen("setup.cfg", "wb");
  Check(file != nullptr, "cannot write setup.cfg");
  Check(std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0, "cannot write setup.cfg");

  ReadSetupFile();
  Check(Terminated(parsedSetup.choice.deviceName) && Terminated(parsedSetup.choice.soundName),
        "a name runs past its field");
  if (!parsedSetup.read) return 0;

  // What the game accepts, written back, reads back as the same choice.
  const SetupChoice first = parsedSetup.choice;
  if (!WriteParsedChoice()) return 0;
  ReadSetupFile();
  Check(parsedSetup.read, "a written file does not read back");
  const SetupChoice& second = parsedSetup.choice;
  Check(second.deviceHandle == first.deviceHandle && std::strcmp(second.deviceName, first.deviceName) == 0,
        "the driver line does not read back");
  Check(second.modeIndex == first.modeIndex && second.width == first.width && second.height == first.height &&
            second.bitsPerPixel == first.bitsPerPixel,
        "the mode line does not read back");
  Check(second.soundEnabled == first.soundEnabled && second.soundPosition == first.soundPosition &&
            std::strcmp(second.soundName, first.soundName) == 0,
        "the sound line does not read back");
  return 0;
}
