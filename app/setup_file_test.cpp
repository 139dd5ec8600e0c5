// setup.cfg: the byte layout the game reads, reading it back (damaged files
// included), and writing that never leaves a torn or lost file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "app/setup_state.h"
#ifndef _WIN32
#include "platform/linux/host_settings.h"
#endif

namespace {

// setup.cfg is a text file: its lines end as the platform's text lines do.
#ifdef _WIN32
#define EOL "\r\n"
#else
#define EOL "\n"
#endif

// Each test runs in a fresh working folder, where setup.cfg lives.
class SetupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      dir_ = std::filesystem::temp_directory_path() / ("setup_file_test_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir_));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
#ifndef _WIN32
    host::ClearPosixFaults();
#endif
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  static void SaveText(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string LoadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The choice of a machine whose device 1 and mode 5 are chosen.
  static void ChooseDriverModeAndSound(const char* driverName, bool sound) {
    std::memset(deviceDescriptions, 0, sizeof(deviceDescriptions));
    std::strcpy(deviceDescriptions[1].name, driverName);
    modeRecords[5] = VideoMode{640, 480, 16, 0};
    selectedDriver = 1;
    selectedMode = 5;
    static SoundDeviceRecord record;
    std::strcpy(record.description, "Example Sound Device");
    selectedSoundRecord = &record;
    selectedSoundPosition = 0;
    soundEnabled = sound ? 1 : 0;
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

TEST_F(SetupFileTest, WritesTheThreeLinesTheGameReadsAndReadsThemBack) {
  ChooseDriverModeAndSound("Example Display Adapter \\ Direct3D HAL", true);
  ASSERT_TRUE(WriteSetupFile());
  EXPECT_EQ(LoadText("setup.cfg"),
            "D3DDRIVER:   [1] Example Display Adapter \\ Direct3D HAL" EOL
            "MODE:        [5] 640x480x16" EOL
            "SOUNDDRIVER: [0] Example Sound Device" EOL);
  EXPECT_FALSE(std::filesystem::exists("setup.cfg.new"));

  ReadSetupFile();
  EXPECT_TRUE(parsedSetup.driverRead);
  EXPECT_EQ(parsedSetup.driverHandle, 1);
  EXPECT_STREQ(parsedSetup.driverName, "Example Display Adapter \\ Direct3D HAL");
  EXPECT_TRUE(parsedSetup.modeRead);
  EXPECT_EQ(parsedSetup.modeIndex, 5);
  EXPECT_EQ(parsedSetup.modeWidth, 640u);
  EXPECT_EQ(parsedSetup.modeHeight, 480u);
  EXPECT_EQ(parsedSetup.modeBitsPerPixel, 16u);
  EXPECT_TRUE(parsedSetup.soundRead);
  EXPECT_EQ(parsedSetup.soundPosition, 0);
  EXPECT_STREQ(parsedSetup.soundName, "Example Sound Device");
}

TEST_F(SetupFileTest, SoundNotEnabledWritesTheDisabledLineWhateverIsSelected) {
  ChooseDriverModeAndSound("A \\ B", false);
  ASSERT_TRUE(WriteSetupFile());
  const std::string written = LoadText("setup.cfg");
  EXPECT_EQ(written.substr(written.find("SOUNDDRIVER")), "SOUNDDRIVER: [-1] DISABLED" EOL);
  ReadSetupFile();
  EXPECT_TRUE(parsedSetup.soundRead);
  EXPECT_EQ(parsedSetup.soundPosition, -1);
}

TEST_F(SetupFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoNewOne) {
  const std::string old = "D3DDRIVER:   [0] Old\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [-1] DISABLED\n";
  ChooseDriverModeAndSound("New \\ HAL", true);

  SaveText("setup.cfg", old);
#ifndef _WIN32
  // The move fails: the complete new file is dropped.
  host::FailPosixCall(host::PosixCall::kRename, 1, EIO);
  EXPECT_FALSE(WriteSetupFile());
  EXPECT_EQ(LoadText("setup.cfg"), old);
  EXPECT_FALSE(std::filesystem::exists("setup.cfg.new"));
#endif

  // Where the new file cannot even be created.
  std::filesystem::create_directory("setup.cfg.new");
  EXPECT_FALSE(WriteSetupFile());
  EXPECT_EQ(LoadText("setup.cfg"), old);
}

TEST_F(SetupFileTest, DamagedFilesAreReadToWhereTheyBreakAndNeverOverrun) {
  const std::string good =
      "D3DDRIVER:   [2] Primary \\ HAL\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] Beta\n";
  const std::string longToken(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    bool driver, mode, sound;
  };
  const Case cases[] = {
      {"empty", "", false, false, false},
      {"well formed", good, true, true, true},
      {"windows line endings",
       "D3DDRIVER:   [2] Primary \\ HAL\r\nMODE:        [3] 800x600x16\r\nSOUNDDRIVER: [1] Beta\r\n",
       true, true, true},
      {"no final line ending", good.substr(0, good.size() - 1), true, true, true},
      {"no SOUNDDRIVER", good.substr(0, good.find("SOUND")), true, true, false},
      {"no keywords at all", "just some words [1] here\n", false, false, false},
      {"keywords in lower case",
       "d3ddriver:   [2] P\nmode:        [3] 800x600x16\nsounddriver: [1] B\n", false, false, false},
      {"text for the handle", "D3DDRIVER:   [two] P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n",
       false, true, true},
      {"text for the width", "D3DDRIVER:   [2] P\nMODE:        [3] widex600x16\nSOUNDDRIVER: [1] B\n",
       true, false, true},
      {"a number too large", "D3DDRIVER:   [99999999999] P\nMODE:        [3] 8x6x1\nSOUNDDRIVER: [1] B\n",
       false, true, true},
      {"a name containing MODE:",
       "D3DDRIVER:   [2] Odd MODE: [7] 1x1x1 \\ HAL\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n",
       true, true, true},
      {"a token of 300 characters", longToken + " " + good, true, true, true},
      {"truncated in the mode line", "D3DDRIVER:   [2] P\nMODE:        [3] 800x6", true, false, false},
      // The search for "[" goes on into the following lines.
      {"a bracket missing", "D3DDRIVER:   2] P\nMODE:        3] 800x600x16\nSOUNDDRIVER: [1] B\n", true,
       false, false},
  };
  for (const Case& c : cases) {
    SaveText("setup.cfg", c.text);
    ReadSetupFile();
    EXPECT_EQ(parsedSetup.driverRead, c.driver) << c.name;
    EXPECT_EQ(parsedSetup.modeRead, c.mode) << c.name;
    EXPECT_EQ(parsedSetup.soundRead, c.sound) << c.name;
  }
  // The name is the rest of its line, cut to 255 characters.
  SaveText("setup.cfg", "D3DDRIVER:   [2] Odd MODE: [7] 1x1x1 \\ HAL\r\nMODE: [3] 8x6x1\n");
  ReadSetupFile();
  EXPECT_STREQ(parsedSetup.driverName, "Odd MODE: [7] 1x1x1 \\ HAL");
  EXPECT_EQ(parsedSetup.modeIndex, 3);
  // A long token is cut, not split: its tail is never taken for a keyword.
  SaveText("setup.cfg", std::string(255, 'x') + "D3DDRIVER: [9] Wrong\n" + good);
  ReadSetupFile();
  EXPECT_EQ(parsedSetup.driverHandle, 2);
  SaveText("setup.cfg", "D3DDRIVER:   [2] " + longToken + "\n");
  ReadSetupFile();
  EXPECT_EQ(std::strlen(parsedSetup.driverName), 255u);
  // A missing file reads as nothing at all.
  std::filesystem::remove("setup.cfg");
  ReadSetupFile();
  EXPECT_FALSE(parsedSetup.driverRead || parsedSetup.modeRead || parsedSetup.soundRead);
}

}  // namespace
