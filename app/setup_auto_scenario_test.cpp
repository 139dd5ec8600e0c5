// setup /auto as an installer runs it: the built program on a simulated
// machine, judged by its exit status, its log line and the setup.cfg it
// leaves in its working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

const char kNoFile[] = "<no file>";

// On setup_three_adapters.json: the T&L device of the primary adapter, the
// table's first mode it has (512x384 it lacks), and DirectSound's default
// device, which the sorted list shows behind Alpha and Beta.
const char kBest[] =
    "D3DDRIVER:   [3] Primary Adapter \\ Primary TnL HAL\n"
    "MODE:        [1] 640x480x16\n"
    "SOUNDDRIVER: [2] Primary Sound Driver\n";
const char kOtherChoice[] =
    "D3DDRIVER:   [1] Second Adapter \\ Second HAL\n"
    "MODE:        [1] 800x600x32\n"
    "SOUNDDRIVER: [-1] DISABLED\n";

class SetupAuto : public ::testing::Test {
 protected:
  static std::string Machine(const std::string& name) { return std::string(MACHINES_DIR) + "/" + name; }

  // Runs `setup -- OPTIONS` in the test's folder; the exit status.
  int Run(const std::string& machine, const std::string& options, const std::string& shellPrefix = "",
          const std::string& program = SETUP_PROGRAM) {
    const std::string command = "cd '" + dir_ + "' && " + shellPrefix + " '" + program + "' --machine '" +
                                machine + "' --windows-dir '" + dir_ + "/windows' --appdata-dir '" + dir_ +
                                "/appdata' -- " + options + " </dev/null >out.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Read(const std::string& name) const {
    const std::string path = dir_ + "/" + name;
    return std::filesystem::exists(path) ? test_support::ReadFileText(path) : kNoFile;
  }
  void Write(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(test_support::WriteFileText(dir_ + "/" + name, text));
  }

  const test_support::ScratchFolder scratch_{"setup_auto"};
  const std::string dir_ = scratch_.path().string();
};

TEST_F(SetupAuto, WritesTheBestChoiceKeepsItOnASecondRunAndReplacesItWhenAsked) {
  const std::string machine = Machine("setup_three_adapters.json");
  ASSERT_EQ(Run(machine, "/auto /log auto.log"), 0) << Read("out.txt");
  EXPECT_EQ(Read("setup.cfg"), kBest);
  EXPECT_EQ(Read("auto.log"), "written " + dir_ +
                                  "/setup.cfg: \"Primary Adapter \\ Primary TnL HAL\", 640x480x16, sound "
                                  "\"Primary Sound Driver\"\n");
  EXPECT_EQ(Read("out.txt"), "") << "a program without a console prints nothing";

  // A player's choice the game can start stays, byte for byte.
  Write("setup.cfg", kOtherChoice);
  const auto before = std::filesystem::last_write_time(dir_ + "/setup.cfg");
  EXPECT_EQ(Run(machine, "-AUTO -Log auto.log"), 1);
  EXPECT_EQ(Read("setup.cfg"), kOtherChoice);
  EXPECT_EQ(std::filesystem::last_write_time(dir_ + "/setup.cfg"), before);
  EXPECT_EQ(Read("auto.log"), "kept " + dir_ +
                                  "/setup.cfg: \"Second Adapter \\ Second HAL\", 800x600x32, sound off\n");

  EXPECT_EQ(Run(machine, "/auto /replace"), 0);
  EXPECT_EQ(Read("setup.cfg"), kBest);
}

// The team's table beside the program decides, in its own order: its first
// entry the device has (1600x1200 it lacks).
TEST_F(SetupAuto, TheTeamsTableBesideTheProgramGivesTheMode) {
  const std::string program = dir_ + "/bin/setup";
  std::filesystem::create_directory(dir_ + "/bin");
  std::filesystem::copy_file(SETUP_PROGRAM, program);
  Write("bin/setup.ini", "[Setup]\nModes=1600x1200x32, 1024x768x16, 800x600x32\n");
  const char kTeamBest[] =
      "D3DDRIVER:   [3] Primary Adapter \\ Primary TnL HAL\n"
      "MODE:        [4] 1024x768x16\nSOUNDDRIVER: [2] Primary Sound Driver\n";
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto", "", program), 0);
  EXPECT_EQ(Read("setup.cfg"), kTeamBest);
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto", "", program), 1);
  // A mode the device offers but the team's table lacks stops the game:
  // such a choice is replaced.
  Write("setup.cfg", kBest);
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto", "", program), 0);
  EXPECT_EQ(Read("setup.cfg"), kTeamBest);
}

// What the game cannot start is replaced: it would fail, or start another
// device than the file names.
TEST_F(SetupAuto, ReplacesAChoiceTheGameCannotStart) {
  const struct {
    const char* name;
    const char* before;
  } cases[] = {
      {"damaged", "D3DDRIVER:   [1] Second Adapter \\ Second HAL\nMODE:        [1] 80"},
      {"not a setup.cfg at all", "\x7f" "ELF\x02\x01"},
      {"a device that is gone", "D3DDRIVER:   [1] Gone Adapter \\ HAL\nMODE:        [1] 800x600x32\n"
                                "SOUNDDRIVER: [-1] DISABLED\n"},
      {"a mode the device lacks", "D3DDRIVER:   [1] Second Adapter \\ Second HAL\n"
                                  "MODE:        [1] 1600x1200x32\nSOUNDDRIVER: [-1] DISABLED\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("setup.cfg", c.before);
    EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto"), 0);
    EXPECT_EQ(Read("setup.cfg"), kBest);
  }
  // A sound device that is gone still lets the game start, without sound.
  const std::string soundGone = std::string(kOtherChoice, std::strlen(kOtherChoice) - 27) +
                                "SOUNDDRIVER: [0] Unplugged Headset\n";
  Write("setup.cfg", soundGone);
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto"), 1);
  EXPECT_EQ(Read("setup.cfg"), soundGone);
}

TEST_F(SetupAuto, NoHardwareDeviceOrNoSoundDevice) {
  EXPECT_EQ(Run(Machine("setup_software_only.json"), "/auto /log auto.log"), 3);
  EXPECT_EQ(Read("setup.cfg"), kNoFile);
  EXPECT_EQ(Read("auto.log").rfind("no hardware device: nothing written (0x", 0), 0u) << Read("auto.log");

  Write("machine.json",
        "{\"directDraw\": {\"drivers\": [{\"description\": \"Adapter\","
        " \"modes\": [{\"width\": 1024, \"height\": 768, \"bpp\": 16}, {\"width\": 800, \"height\": 600, \"bpp\": 32},"
        " {\"width\": 800, \"height\": 600, \"bpp\": 16}],"
        " \"d3dDevices\": [{\"type\": \"HAL\", \"description\": \"HAL\"}]}]}, \"directSound\": {\"devices\": []}}");
  EXPECT_EQ(Run(dir_ + "/machine.json", "/auto"), 0);
  EXPECT_EQ(Read("setup.cfg"), "D3DDRIVER:   [0] Adapter \\ HAL\nMODE:        [0] 800x600x16\nSOUNDDRIVER: [-1] DISABLED\n");
}

TEST_F(SetupAuto, AFolderThatTakesNoFileLeavesTheOldOneAndSaysSo) {
  const struct {
    const char* name;
    const char* shellPrefix;
  } ways[] = {
      {"the new file cannot be created", ""},
      {"the disk takes no more data", "trap '' XFSZ; ulimit -f 0;"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Write("setup.cfg", "old\n");
    std::filesystem::create_directory(dir_ + "/setup.cfg.new");
    std::filesystem::create_directory(dir_ + "/setup.cfg.tmp");
    EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto", way.shellPrefix), 4);
    EXPECT_EQ(Read("setup.cfg"), "old\n");
    std::filesystem::remove_all(dir_ + "/setup.cfg.new");
    std::filesystem::remove_all(dir_ + "/setup.cfg.tmp");
  }
}

TEST_F(SetupAuto, BadOptionsChangeNothingAndTheLogIsNeverWrittenThroughALink) {
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto /log auto.log /quiet"), 2);
  EXPECT_EQ(Read("setup.cfg"), kNoFile);
  EXPECT_EQ(Read("auto.log"), "bad options: unknown option /quiet (setup.exe /auto [/replace] [/log FILE])\n");
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto /log"), 2);
  EXPECT_EQ(Read("setup.cfg"), kNoFile);

  // A link planted at the log's name is replaced by our file; what it
  // pointed at stays as it was.
  Write("precious.txt", "the player's\n");
  std::filesystem::remove(dir_ + "/auto.log");
  std::filesystem::create_symlink(dir_ + "/precious.txt", dir_ + "/auto.log");
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto /log auto.log"), 0);
  EXPECT_EQ(Read("precious.txt"), "the player's\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "/auto.log"));
  EXPECT_EQ(Read("auto.log").rfind("written ", 0), 0u);
  // A FIFO is never opened: the run does not wait on it, and its status stands.
  std::filesystem::remove(dir_ + "/setup.cfg");
  ASSERT_EQ(mkfifo((dir_ + "/fifo.log").c_str(), 0600), 0);
  EXPECT_EQ(Run(Machine("setup_three_adapters.json"), "/auto /log fifo.log"), 0);
  EXPECT_EQ(Read("setup.cfg"), kBest);
}

}  // namespace
