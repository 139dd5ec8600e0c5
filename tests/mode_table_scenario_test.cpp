// A game team's own display modes, as a team ships them: setup.ini with a
// Modes= line beside copies of the Linux setup program, devinfo and a game
// (game-start) in one folder, on a simulated machine whose driver lists 120
// plain modes with the wide ones past the 64th. The dialog offers the
// driver's modes that the table names, in the driver's order; OK writes
// their index in the driver's list; the game starts the choice and refuses
// an edited one the table lacks; a desktop entry follows the desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const char kTeamIni[] = "[Setup]\nTitle=Starfall Setup\nModes=640x480x16, 1280x720x32, 1920x1080x32, desktopx32\n";
const char kMachine[] = MACHINES_DIR "/setup_120_modes.json";
const char kNotAll[] = "MessageBox \"Setup Info!\": Not all target selected!\n";

using Outcome = test_support::CommandRun;

std::string ModeLine(int index, const char* mode) {
  return "MODE:        [" + std::to_string(index) + "] " + mode + "\n";
}

std::string SetupFile(int index, const char* mode) {
  return "D3DDRIVER:   [0] Wide Adapter \\ Wide HAL\n" + ModeLine(index, mode) + "SOUNDDRIVER: [-1] DISABLED\n";
}

class ModeTableScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game_);
    fs::create_directories(windows_);
    fs::copy_file(SETUP_PROGRAM, game_ / "setup");
    fs::copy_file(DEVINFO_PROGRAM, game_ / "devinfo");
    fs::copy_file(GAME_START_PROGRAM, game_ / "game-start");
  }

  // Runs a program of the folder there; `arguments` follow the Windows
  // directory's option unless `ownOptions`.
  Outcome Run(const std::string& program, const std::string& arguments, bool ownOptions = false) const {
    const std::string options = ownOptions ? arguments : "--windows-dir '" + windows_.string() + "' " + arguments;
    const std::string command = "cd '" + game_.string() + "' && exec env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 ./" +
                                program + " " + options + " 2>&1";
    return test_support::RunCommand(command);
  }

  Outcome Dialog(const std::string& script, const std::string& machine = kMachine) const {
    EXPECT_TRUE(test_support::WriteFileText(scratch_ / "script.txt", script));
    return Run("setup", "--machine '" + machine + "' --script '" + (scratch_ / "script.txt").string() + "'");
  }

  Outcome Game(const std::string& machine = kMachine) const { return Run("game-start", "--machine '" + machine + "'"); }

  void Write(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(test_support::WriteFileText(game_ / name, text));
  }
  std::string Read(const std::string& name) const { return test_support::ReadFileText(game_ / name); }

  // The 120-mode machine with another desktop size.
  std::string MachineWithDesktop(const std::string& size) const {
    std::string text = test_support::ReadFileText(kMachine);
    const std::string from = "\"desktop\": {\"width\": 2560, \"height\": 1440}";
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, from.size(), "\"desktop\": " + size);
    const fs::path path = scratch_ / "machine.json";
    EXPECT_TRUE(test_support::WriteFileText(path, text));
    return path.string();
  }

  const test_support::ScratchFolder scratch_{"mode_table_scenario"};
  const fs::path game_ = scratch_ / "game";
  const fs::path windows_ = scratch_ / "windows";
};

TEST_F(ModeTableScenario, TheDialogOffersTheTeamsModesPastThe64thAndTheGameStartsTheChoice) {
  Write("setup.ini", kTeamIni);
  // The desktop (2560x1440) stands last of the driver's 120 modes.
  const Outcome dialog = Dialog("select driver 0\nlist mode\nselect mode 2\nclick ok\n");
  ASSERT_EQ(dialog.exitCode, 0) << dialog.output;
  EXPECT_EQ(dialog.output, "0\t640x480x16\n1\t1280x720x32\n2\t1920x1080x32\n3\t2560x1440x32\n");
  EXPECT_EQ(Read("setup.cfg"), SetupFile(110, "1920x1080x32"));

  Outcome game = Game();
  EXPECT_EQ(game.exitCode, 0) << game.output;
  EXPECT_EQ(game.output, "offered 1 allowed 1 team 1\nstarted 1920x1080x32\n");

  // An edited choice of a mode the driver has but the table lacks.
  Write("setup.cfg", SetupFile(92, "1280x1024x32"));
  game = Game();
  EXPECT_EQ(game.exitCode, 4) << game.output;
  EXPECT_EQ(game.output, "offered 1 allowed 0 team 1\nrefused: mode not among the game's modes\n");

  const Outcome explained = Run("devinfo", "--explain --machine '" + std::string(kMachine) + "'");
  ASSERT_EQ(explained.exitCode, 0) << explained.output;
  for (const char* part :
       {"The game's modes, from setup.ini's Modes= line 3:\n"
        "  640x480x16, 1280x720x32, 1920x1080x32, desktopx32 (2560x1440x32).\n",
        "    modes offered:\n      640x480x16 (mode 19), 1280x720x32 (mode 74), 1920x1080x32 (mode 110),\n"
        "      2560x1440x32 (mode 119)\n",
        "    modes not offered, not in the game's Modes= line:\n      320x200x8 (mode 0), "}) {
    EXPECT_NE(explained.output.find(part), std::string::npos) << part << "\nin:\n" << explained.output;
  }
}

// The same folder and machine without setup.ini, or with a Modes= line that
// is refused: the six built-in modes among the first 64, and a game that
// starts an edited mode as before.
TEST_F(ModeTableScenario, WithoutAnAcceptedModesLineTheSixBuiltInModesStay) {
  const std::string six =
      "0\t512x384x16\n1\t512x384x32\n2\t640x480x16\n3\t640x480x32\n4\t800x600x16\n5\t800x600x32\n";
  for (const char* ini : {"", "[Setup]\nTitle=Starfall Setup\nModes=640x480x16, 1280x720\n"}) {
    SCOPED_TRACE(ini);
    fs::remove(game_ / "setup.ini");
    if (*ini != '\0') Write("setup.ini", ini);
    const Outcome dialog = Dialog("select driver 0\nlist mode\nselect mode 3\nclick ok\n");
    ASSERT_EQ(dialog.exitCode, 0) << dialog.output;
    EXPECT_EQ(dialog.output, six);
    EXPECT_EQ(Read("setup.cfg"), SetupFile(20, "640x480x32"));

    Write("setup.cfg", SetupFile(92, "1280x1024x32"));
    const Outcome game = Game();
    EXPECT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(game.output, "offered 1 allowed 0 team 0\nstarted 1280x1024x32\n");
  }
  const Outcome branding = Run("devinfo", "--branding .", true);
  EXPECT_EQ(branding.exitCode, 3) << branding.output;
  for (const char* part : {"  modes:    512x384x16, 512x384x32, 640x480x16, 640x480x32, 800x600x16, 800x600x32 (built in)\n",
                           "  setup.ini:3: Modes: entry 2 is no WIDTHxHEIGHTxBITS"}) {
    EXPECT_NE(branding.output.find(part), std::string::npos) << part << "\nin:\n" << branding.output;
  }
}

// A choice of the desktop entry is a size in setup.cfg: once the desktop
// has another, the dialog leaves it unchosen and the game refuses it, as for
// any mode that no longer matches; on the old desktop it stays chosen.
TEST_F(ModeTableScenario, ADesktopChoiceFollowsTheDesktopAndIsNeverStartedBlindly) {
  Write("setup.ini", "[Setup]\nModes=640x480x16,desktopx32\n");
  ASSERT_EQ(Dialog("select driver 0\nselect mode 1\nclick ok\n").exitCode, 0);
  const std::string chosen = SetupFile(119, "2560x1440x32");
  ASSERT_EQ(Read("setup.cfg"), chosen);

  // Unchanged: the saved choice is preselected, and OK writes it again.
  Outcome dialog = Dialog("click ok\n");
  EXPECT_EQ(dialog.output, "");
  EXPECT_EQ(Read("setup.cfg"), chosen);

  const std::string smaller = MachineWithDesktop("{\"width\": 1920, \"height\": 1080}");
  dialog = Dialog("list mode\nclick ok\n", smaller);
  EXPECT_EQ(dialog.output, std::string("0\t640x480x16\n1\t1920x1080x32\n") + kNotAll);
  EXPECT_EQ(Read("setup.cfg"), chosen);
  const Outcome game = Game(smaller);
  EXPECT_EQ(game.exitCode, 4) << game.output;
  EXPECT_EQ(game.output, "offered 1 allowed 0 team 1\nrefused: mode not among the game's modes\n");
}

// A plain X screen under Wine: the driver lists the screen's size alone.
// devinfo says why the list is empty, and what would fill it.
TEST_F(ModeTableScenario, DevinfoSaysWhyADriverOffersNoMode) {
  const fs::path machine = scratch_ / "one_mode.json";
  ASSERT_TRUE(test_support::WriteFileText(
      machine, R"({"directDraw": {"desktop": {"width": 1280, "height": 1024}, "drivers": [{
        "description": "Plain Screen", "modes": [{"width": 1280, "height": 1024, "bpp": 32}],
        "d3dDevices": [{"type": "HAL", "description": "Plain HAL"}]}]}})"));
  const Outcome run = Run("devinfo", "--explain --machine '" + machine.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("    no mode offered\n      why: the driver lists 1 mode (1280x1024x32), which is not in "
                            "the game's\n      six modes (512x384x16, 512x384x32, 640x480x16, 640x480x32, "
                            "800x600x16,\n      800x600x32). A Modes= line in [Setup] of setup.ini naming one of "
                            "the\n      driver's modes would offer it. Under Wine, a plain X screen lists its own\n"
                            "      size only; Wine's virtual desktop (winecfg, Graphics) lists the usual\n"
                            "      modes up to its size.\n"),
            std::string::npos)
      << run.output;

  // With a team's desktop entry that mode is the game's.
  Write("setup.ini", "[Setup]\nModes=desktopx32\n");
  const Outcome team = Run("devinfo", "--explain --machine '" + machine.string() + "'");
  EXPECT_NE(team.output.find("    modes offered:\n      1280x1024x32 (mode 0)\n"), std::string::npos) << team.output;
}

}  // namespace
