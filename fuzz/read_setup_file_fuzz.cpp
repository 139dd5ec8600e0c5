// ReadSetupFile on any content of setup.cfg: no crash, overrun, undefined
// behaviour, leak or hang; every name it keeps ends inside its field; and a
// complete choice it reads, written back with WriteSetupFile, reads back the
// same.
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

bool Terminated(const char (&text)[kTextSize]) { return std::memchr(text, '\0', sizeof(text)) != nullptr; }

bool EndsInCarriageReturn(const char* text) {
  const size_t length = std::strlen(text);
  return length > 0 && text[length - 1] == '\r';
}

// A name as the setup file holds it once written: line breaks inside it
// become spaces, so that the file keeps its three lines.
std::string AsWritten(const char* name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Writes the choice parsedSetup holds, as the dialog would on OK.
bool WriteParsedChoice() {
  const SetupFileContents& saved = parsedSetup;
  if (saved.driverHandle < 0 || saved.driverHandle >= kMaxDescribedDevices || saved.modeIndex >= kMaxTeamFetchedModes) {
    return false;
  }
  std::memcpy(deviceDescriptions[saved.driverHandle].name, saved.driverName, kTextSize);
  modeRecords[saved.modeIndex] = VideoMode{saved.modeWidth, saved.modeHeight, saved.modeBitsPerPixel, 0};
  selectedDriver = saved.driverHandle;
  selectedMode = saved.modeIndex;
  static SoundDeviceRecord record;
  std::memcpy(record.description, saved.soundName, kTextSize);
  selectedSoundRecord = &record;
  selectedSoundPosition = saved.soundPosition;
  soundEnabled = saved.soundPosition != -1;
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
  Check(Terminated(parsedSetup.driverName) && Terminated(parsedSetup.soundName), "a name runs past its field");
  if (!parsedSetup.driverRead || !parsedSetup.modeRead || !parsedSetup.soundRead) return 0;
  // A name that ends in a carriage return loses it, by design, when read
  // from a line with Windows line endings.
  if (EndsInCarriageReturn(parsedSetup.driverName) || EndsInCarriageReturn(parsedSetup.soundName)) return 0;

  const SetupFileContents first = parsedSetup;
  if (!WriteParsedChoice()) return 0;
  ReadSetupFile();
  const SetupFileContents& second = parsedSetup;
  Check(second.driverRead && second.modeRead && second.soundRead, "a written file does not read back");
  Check(second.driverHandle == first.driverHandle && second.driverName == AsWritten(first.driverName),
        "the driver line does not read back");
  Check(second.modeIndex == first.modeIndex && second.modeWidth == first.modeWidth &&
            second.modeHeight == first.modeHeight && second.modeBitsPerPixel == first.modeBitsPerPixel,
        "the mode line does not read back");
  Check(second.soundPosition == first.soundPosition &&
            (first.soundPosition == -1 || second.soundName == AsWritten(first.soundName)),
        "the sound line does not read back");
  return 0;
}
