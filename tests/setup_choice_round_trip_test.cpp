// Every setup.cfg the setup program writes reads back, through the game's
// strict reader, to the choice it was written from. The Windows builds run
// this too, so the CR LF files are covered there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/setup_state.h"
#include "enum/d3dx_setup.h"
#include "tests/support/scratch_folder.h"

namespace {

// Puts a choice into the setup program's global variables, lets WriteSetupFile write it and
// compares what D3DXReadSetupFile returns. Each row keeps the values put in apart from those
// expected back, because line breaks in names turn into spaces and unusable sound loses its name.
// The file is found through the current directory, so the fixture moves into a scratch folder
// before anything is written.
struct RoundTrip {
  const char* what;
  int driver;
  std::string deviceName;  // as the layer reports it
  int mode;
  VideoMode size;
  int soundEnabled;
  bool soundTied;  // a record is tied to the chosen sound entry
  int soundPosition;
  std::string soundName;  // as DirectSound reports it
  // What the file must carry for each name.
  std::string readDeviceName;
  // False when sound is disabled and also when no record is tied, even if soundEnabled is 1.
  bool readSoundEnabled;
  std::string readSoundName;
};

class SetupChoiceRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  // Runs before folder_ is destroyed, so the process has left the scratch folder by the time it
  // goes. Windows will not delete a current directory.
  void TearDown() override { std::filesystem::current_path(previous_); }

  // The setup program's state for `c`, as its OK handler leaves it.
  static void Choose(const RoundTrip& c) {
    // Static because selectedSoundRecord still points at it after Choose returns, when
    // WriteSetupFile runs.
    static SoundDeviceRecord record;
    // The copy below brings no terminator; this zero fill supplies it, so a name must be shorter
    // than its array. It also removes the names left by earlier rows.
    std::memset(deviceDescriptions, 0, sizeof(deviceDescriptions));
    std::memcpy(deviceDescriptions[c.driver].name, c.deviceName.data(), c.deviceName.size());
    modeRecords[c.mode] = c.size;
    selectedDriver = c.driver;
    selectedMode = c.mode;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.description, c.soundName.data(), c.soundName.size());
    selectedSoundRecord = c.soundTied ? &record : nullptr;
    selectedSoundPosition = c.soundPosition;
    soundEnabled = c.soundEnabled;
  }

  test_support::ScratchFolder folder_{"setup_round_trip"};
  std::filesystem::path previous_;
};

TEST_F(SetupChoiceRoundTrip, EveryWrittenFileReadsBackToItsChoice) {
  const std::string n255(255, 'N');
  // 254 letters and one backslash give 255 characters, so a name of that length also ends in a
  // backslash.
  const std::string s255 = std::string(254, 's') + "\\";
  const VideoMode vga{640, 480, 16, 60};
  // In the line break row each CR and each LF becomes its own space: the 7 characters of
  // "A\r\nB\nC\r" come back as the 7 of "A  B C ", with the pair after A giving two spaces.
  const RoundTrip cases[] = {
      {"a usual choice", 1, "Example Display Adapter \\ Direct3D HAL", 5, vga, 1, true, 0,
       "Example Sound Device", "Example Display Adapter \\ Direct3D HAL", true,
       "Example Sound Device"},
      {"spaces and backslashes at the ends", 0, "  A \\\\ B  \\", 0, vga, 1, true, 3, " \\ x ",
       "  A \\\\ B  \\", true, " \\ x "},
      {"keywords and brackets in names", 2, "X ] [7] MODE:        [3] 1x1x1", 1, vga, 1, true, 1,
       "SOUNDDRIVER: [-1] DISABLED", "X ] [7] MODE:        [3] 1x1x1", true,
       "SOUNDDRIVER: [-1] DISABLED"},
      {"names of 255 characters", 31, n255, 63, VideoMode{16384, 16384, 32, 0}, 1, true, 19, s255,
       n255, true, s255},
      {"CR and LF in names become spaces", 0, "A\r\nB\nC\r", 0, vga, 1, true, 0, "\rS\n",
       "A  B C ", true, " S "},
      {"empty names", 0, "", 0, vga, 1, true, 0, "", "", true, ""},
      {"bytes above 127", 0, "Carte \xE9l\xE9gante \\ HAL", 0, vga, 1, true, 0, "Lautsprecher \xFC",
       "Carte \xE9l\xE9gante \\ HAL", true, "Lautsprecher \xFC"},
      {"sound disabled with a device chosen", 0, "D", 0, vga, 0, true, 2, "Speaker", "D", false,
       ""},
      {"sound enabled but no record tied", 0, "D", 0, vga, 1, false, 0, "Speaker", "D", false, ""},
      {"a sound device named DISABLED first in the list", 0, "D", 0, vga, 1, true, 0, "DISABLED",
       "D", true, "DISABLED"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(c);
    ASSERT_TRUE(WriteSetupFile());
    SetupChoice choice{};
    SetupParseError error{};
    ASSERT_EQ(D3DXReadSetupFile(D3DX_SETUP_FILE_NAME, &choice, &error), S_OK)
        << error.line << ":" << error.column << " " << error.message;
    EXPECT_EQ(choice.deviceHandle, c.driver);
    EXPECT_EQ(std::string(choice.deviceName), c.readDeviceName);
    EXPECT_EQ(choice.modeIndex, c.mode);
    EXPECT_EQ(choice.width, c.size.width);
    EXPECT_EQ(choice.height, c.size.height);
    EXPECT_EQ(choice.bitsPerPixel, c.size.bitsPerPixel);
    EXPECT_EQ(choice.soundEnabled, c.readSoundEnabled);
    // A position survives only with usable sound. The disabled row sets 2 and must read back -1,
    // since 0 is a real position in other rows.
    EXPECT_EQ(choice.soundPosition, c.readSoundEnabled ? c.soundPosition : -1);
    EXPECT_EQ(std::string(choice.soundName), c.readSoundName);
  }
}

}  // namespace
