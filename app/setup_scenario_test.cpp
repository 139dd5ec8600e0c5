// The setup program as a player meets it: the built program on a simulated
// machine, its dialog driven by the script front end, judged by what it
// shows and by the setup.cfg it leaves in its working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

const char kNotAll[] = "MessageBox \"Setup Info!\": Not all target selected!\n";
const char kCouldNotWrite[] = "MessageBox \"Setup Info!\": Could not write setup.cfg!\n";
const char kNoFile[] = "<no setup.cfg>";

struct Result {
  int exitCode;
  std::string output;
  std::string errors;
};

class SetupScenario : public ::testing::Test {
 protected:
  static std::string Machine(const std::string& name) { return std::string(MACHINES_DIR) + "/" + name; }

  std::string WriteMachine(const std::string& json) {
    const std::string path = dir_ + "/machine.json";
    WriteFile(path, json);
    return path;
  }

  // Runs the program in the test's folder; `shellPrefix` runs first in the
  // same shell (limits, for instance).
  // `runner` comes between exec and the program (another user, for
  // instance); `options` after the program's own.
  // The dialog speaks the language of locale_ (LANG), whatever the
  // environment of the tests.
  Result RunSetup(const std::string& machine, const std::string& script,
                  const std::string& shellPrefix = "", const std::string& runner = "",
                  const std::string& options = "") {
    WriteFile(dir_ + "/script.txt", script);
    const std::string command = "cd '" + dir_ + "' && " + shellPrefix +
                                " exec env -u LC_ALL -u LC_MESSAGES LANG='" + locale_ + "' " + runner + " '" SETUP_PROGRAM
                                "' --machine '" + machine + "' --windows-dir '" + dir_ +
                                "/windows' --script script.txt " + options + " 2>errors.txt";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "", "popen failed"};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.errors = ReadFile(dir_ + "/errors.txt");
    return result;
  }

  std::string SetupFile() const {
    const std::string path = dir_ + "/setup.cfg";
    return std::filesystem::exists(path) ? ReadFile(path) : kNoFile;
  }
  void WriteSetupFile(const std::string& text) const { WriteFile(dir_ + "/setup.cfg", text); }

  static void WriteFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(test_support::WriteFileText(path, text));
  }
  static std::string ReadFile(const std::string& path) { return test_support::ReadFileText(path); }

  std::string locale_ = "C.UTF-8";
  const test_support::ScratchFolder scratch_{"setup_scenario"};
  const std::string dir_ = scratch_.path().string();
};

// Devices of setup_three_adapters.json by handle: 0 Old Adapter \ Old HAL,
// 1 Second Adapter \ Second HAL, 2 Primary Adapter \ Primary HAL,
// 3 Primary Adapter \ Primary TnL HAL. The primary adapter's plain modes:
// 0 320x200x8, 1 640x480x16 (at three rates), 2 640x480x32, 3 800x600x16,
// 4 1024x768x16. Sound devices reported: Primary Sound Driver, Beta, Alpha.
const char kChosenPrimary[] =
    "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\n"
    "MODE:        [3] 800x600x16\n"
    "SOUNDDRIVER: [2] Primary Sound Driver\n";

struct Case {
  const char* name;
  const char* before;  // setup.cfg before the run, or null
  const char* script;
  std::string output;
  const char* after;  // setup.cfg after the run (kNoFile: none)
};

TEST_F(SetupScenario, ThreeAdapters) {
  const Case cases[] = {
      {"choosing everything; sorted sounds; a mode at several rates listed once", nullptr,
       "list driver\nselect driver 2\nlist mode\nselect mode 2\nlist sound\nselect sound 2\n"
       "check on\nclick ok\n",
       "0\tOld Adapter \\ Old HAL\n1\tSecond Adapter \\ Second HAL\n2\tPrimary Adapter \\ Primary HAL\n"
       "3\tPrimary Adapter \\ Primary TnL HAL\n"
       "0\t640x480x16\n1\t640x480x32\n2\t800x600x16\n"
       "0\tAlpha\n1\tBeta\n2\tPrimary Sound Driver\n",
       kChosenPrimary},
      {"an unchanged dialog reports what is missing", nullptr, "click ok\n", kNotAll, kNoFile},
      {"another driver empties the mode list and its choice", nullptr,
       "select driver 2\nselect mode 0\nselect driver 1\nlist mode\nclick ok\nselect mode 1\nclick ok\n",
       std::string("0\t512x384x16\n1\t800x600x32\n") + kNotAll,
       "D3DDRIVER:   [1] Second Adapter \\ Second HAL\nMODE:        [1] 800x600x32\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      {"a driver without an allowed mode", nullptr, "select driver 0\nlist mode\nclick ok\n", kNotAll,
       kNoFile},
      {"sounds ticked without a device, then unticked", nullptr,
       "select driver 3\nselect mode 0\ncheck on\nclick ok\ncheck off\nclick ok\n", kNotAll,
       "D3DDRIVER:   [3] Primary Adapter \\ Primary TnL HAL\nMODE:        [1] 640x480x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      {"a device chosen with sounds off", nullptr, "select driver 1\nselect mode 0\nselect sound 0\nclick ok\n",
       "",
       "D3DDRIVER:   [1] Second Adapter \\ Second HAL\nMODE:        [0] 512x384x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      {"cancel writes nothing", "keep\n",
       "select driver 2\nselect mode 2\nselect sound 2\ncheck on\nclick cancel\n", "", "keep\n"},
      {"the close box writes nothing", "keep\n", "select driver 2\nselect mode 2\nclose\n", "", "keep\n"},
      {"the end of the script closes without writing", nullptr, "select driver 2\nselect mode 2\n", "",
       kNoFile},
      {"preselection: the saved choice comes back", kChosenPrimary, "click ok\n", "", kChosenPrimary},
      {"preselection: a device by its description, wherever it now stands",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [0] Primary Sound Driver\n",
       "click ok\n", "", kChosenPrimary},
      {"preselection: sounds saved as disabled stay off",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n",
       "select sound 0\nclick ok\n", "",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      {"preselection: a driver whose name changed is not chosen",
       "D3DDRIVER:   [2] Primary Adapter \\ Other HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [2] Primary Sound Driver\n",
       "click ok\n", kNotAll,
       "D3DDRIVER:   [2] Primary Adapter \\ Other HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [2] Primary Sound Driver\n"},
      // The game finds a device by its name and a mode by its size; the
      // dialog shows what the game would start.
      {"preselection: a name under another handle is chosen where it now stands",
       "D3DDRIVER:   [1] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n",
       "click ok\n", "",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      {"preselection: a mode is found by its size, whatever its index was",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [2] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n",
       "click ok\n", "",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      // What an editor leaves, which the game accepts: a byte order mark,
      // blanks after the names.
      {"preselection: a file saved again by an editor",
       "\xEF\xBB\xBF" "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL  \r\nMODE:        [3] 800x600x16\r\n"
       "SOUNDDRIVER: [0] Primary Sound Driver\t\r\n",
       "click ok\n", "", kChosenPrimary},
      {"preselection: a sound device that is gone leaves the box ticked and none chosen",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [0] Gamma\n",
       "click ok\ncheck off\nclick ok\n", kNotAll,
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"
       "SOUNDDRIVER: [-1] DISABLED\n"},
      // The keyboard, through the dialog manager. Tab order: driver, mode, OK,
      // CANCEL, sound, the box; the driver list has the focus first.
      {"by keyboard alone: arrows choose, Space ticks, Enter is OK", nullptr,
       "key down\nkey down\nkey down\nkey tab\nkey down\nkey down\nkey down\nkey up\nkey down\n"
       "key tab\nkey tab\nkey tab\nkey down\nkey down\nkey down\nkey down\nkey tab\nkey space\nkey enter\n",
       "", kChosenPrimary},
      {"by keyboard: Shift+Tab goes back round to the box and the sound list", nullptr,
       "key down\nkey down\nkey down\nkey tab\nkey down\nkey down\nkey down\nkey shift+tab\nkey shift+tab\n"
       "key space\nkey shift+tab\nkey up\nkey down\nkey down\nkey enter\n",
       "", kChosenPrimary},
      {"by keyboard: Enter on CANCEL cancels", "keep\n",
       "key down\nkey tab\nkey down\nkey tab\nkey tab\nkey enter\n", "", "keep\n"},
      {"by keyboard: Enter on OK with nothing chosen reports it", nullptr,
       "key tab\nkey tab\nkey enter\nkey space\nkey escape\n", std::string(kNotAll) + kNotAll, kNoFile},
      {"by keyboard: Esc leaves a complete choice unwritten", "keep\n",
       "key down\nkey down\nkey down\nkey tab\nkey down\nkey escape\n", "", "keep\n"},
      {"preselection: a damaged file chooses nothing",
       "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n", "click ok\n",
       kNotAll, "D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/setup.cfg");
    if (c.before != nullptr) WriteSetupFile(c.before);
    const Result result = RunSetup(Machine("setup_three_adapters.json"), c.script);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(SetupFile(), c.after);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/setup.cfg.new"));
  }
}

TEST_F(SetupScenario, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
  const std::string choose = "select driver 2\nselect mode 2\nselect sound 2\ncheck on\n";
  const struct {
    const char* name;
    const char* shellPrefix;
    bool blockNewFile;
  } ways[] = {
      {"the new file cannot be created", "", true},
      {"the disk takes no more data", "trap '' XFSZ; ulimit -f 0;", false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    WriteSetupFile("old\n");
    if (way.blockNewFile) std::filesystem::create_directory(dir_ + "/setup.cfg.new");
    const Result result =
        RunSetup(Machine("setup_three_adapters.json"), choose + "click ok\nlist mode\n", way.shellPrefix);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, std::string(kCouldNotWrite) + "0\t640x480x16\n1\t640x480x32\n2\t800x600x16\n");
    EXPECT_EQ(SetupFile(), "old\n");
    std::filesystem::remove_all(dir_ + "/setup.cfg.new");
  }
}

// Exit 2 promises that setup.cfg was left alone; a line that only fails
// because OK already wrote the file and closed the dialog says so with 3.
TEST_F(SetupScenario, AScriptsExitStatusTellsWhetherSetupCfgWasWritten) {
  const char kChoosePrimary[] = "select driver 2\nselect mode 2\nselect sound 2\ncheck on\n";
  const struct {
    const char* name;
    std::string script;
    int exitCode;
    const char* errors;
    const char* output;
    const char* after;
  } cases[] = {
      {"a malformed line after OK: nothing runs", std::string(kChoosePrimary) + "click ok\nclik ok\n", 2,
       "script.txt: line 6: unknown command 'clik' (select, check, click, close, list, texts, labels, key)\n", "", kNoFile},
      {"a malformed line before OK", "list driver\nselect mode x\n" + std::string(kChoosePrimary) + "click ok\n",
       2, "script.txt: line 2: 'x' is not a position (0, 1, 2, ...)\n", "", kNoFile},
      {"a position the list lacks before OK", "select driver 2\nselect mode 5\nclick ok\n", 2,
       "script.txt: line 2: the mode list has 3 entries, none at position 5\n", "", kNoFile},
      {"a position the list lacks after OK", std::string(kChoosePrimary) + "click ok\n# done\nselect mode 5\n",
       3, "script.txt: line 7: not run: OK at line 5 had written setup.cfg and closed the dialog\n", "",
       kChosenPrimary},
      {"a listing after OK", std::string(kChoosePrimary) + "click ok\nlist driver\nclose\n", 3,
       "script.txt: line 6: not run: OK at line 5 had written setup.cfg and closed the dialog\n", "",
       kChosenPrimary},
      {"a listing after Enter on OK", std::string(kChoosePrimary) + "key tab\nkey tab\nkey enter\nlist driver\n", 3,
       "script.txt: line 8: not run: OK at line 7 had written setup.cfg and closed the dialog\n", "",
       kChosenPrimary},
      {"an OK that was refused keeps the dialog open", "click ok\n" + std::string(kChoosePrimary) + "click ok\n",
       0, "", kNotAll, kChosenPrimary},
      {"lines after CANCEL", "select driver 2\nclick cancel\nlist driver\n", 2,
       "script.txt: line 3: not run: the dialog had already closed\n", "", kNoFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/setup.cfg");
    const Result result = RunSetup(Machine("setup_three_adapters.json"), c.script);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(SetupFile(), c.after);
  }
}

TEST_F(SetupScenario, NoHardwareDeviceOrALayerThatCannotStartLeavesOnlyCancel) {
  // Only software devices; then no DirectDraw driver at all, so the layer
  // cannot be built.
  const std::string machines[] = {Machine("setup_software_only.json"),
                                  WriteMachine("{\"directDraw\": {\"drivers\": []}}")};
  for (const std::string& machine : machines) {
    SCOPED_TRACE(machine);
    const Result result = RunSetup(machine, "list driver\nlist sound\nclick ok\ncheck on\nclick ok\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, std::string(kNotAll) + kNotAll);
    EXPECT_EQ(SetupFile(), kNoFile);
  }
}

TEST_F(SetupScenario, AFailingSoundEnumerationKeepsTheDevicesReportedBeforeIt) {
  const Result result = RunSetup(
      WriteMachine("{\"directDraw\": {\"drivers\": [{\"description\": \"Adapter\","
                   " \"modes\": [{\"width\": 640, \"height\": 480, \"bpp\": 16}],"
                   " \"d3dDevices\": [{\"type\": \"HAL\", \"description\": \"HAL\"}]}]},"
                   " \"directSound\": {\"enumerateResult\": \"0x80004005\","
                   " \"devices\": [{\"description\": \"Beta\"}, {\"description\": \"Alpha\"}]}}"),
      "list sound\nselect driver 0\nselect mode 0\nselect sound 0\ncheck on\nclick ok\n");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "0\tAlpha\n1\tBeta\n");
  EXPECT_EQ(SetupFile(), "D3DDRIVER:   [0] Adapter \\ HAL\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [0] Alpha\n");
}

TEST_F(SetupScenario, EqualAndPrefixNamesEachKeepTheirOwnDevice) {
  const char* listing =
      "0\tTwin Adapter \\ Twin HAL Plus\n1\tTwin Adapter \\ Twin HAL\n2\tTwin Adapter \\ Twin HAL\n"
      "0\tSpeaker\n1\tSpeaker\n2\tSpeakers\n";
  for (int driver = 0; driver < 3; ++driver) {
    SCOPED_TRACE(driver);
    std::filesystem::remove(dir_ + "/setup.cfg");
    const Result result = RunSetup(Machine("setup_equal_names.json"),
                                   "list driver\nlist sound\nselect driver " + std::to_string(driver) +
                                       "\nselect mode 0\nselect sound 1\ncheck on\nclick ok\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, listing);
    EXPECT_EQ(SetupFile(), "D3DDRIVER:   [" + std::to_string(driver) + "] Twin Adapter \\ " +
                               (driver == 0 ? "Twin HAL Plus" : "Twin HAL") +
                               "\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [1] Speaker\n");
  }
}

// A machine of `drivers` adapters named "Adapter NN" (reported in that
// order), each with a HAL and a TnL HAL, and the given modes and sounds.
std::string GeneratedMachine(int drivers, const std::string& modes, int sounds) {
  std::string json = "{\"directDraw\": {\"drivers\": [";
  for (int i = 1; i <= drivers; ++i) {
    char number[16];
    std::snprintf(number, sizeof(number), "%02d", i);
    const std::string guid =
        i == 1 ? "null" : "\"{B" + std::to_string(1000000 + i) + "-0000-0000-0000-000000000000}\"";
    json += std::string(i == 1 ? "" : ", ") + "{\"guid\": " + guid + ", \"description\": \"Adapter " +
            number + "\", \"deviceIdentifier\": \"{A" + std::to_string(1000000 + i) +
            "-0000-0000-0000-000000000000}\", \"modes\": [" + modes +
            "], \"d3dDevices\": [{\"type\": \"HAL\", \"description\": \"HAL\"},"
            " {\"type\": \"TNLHAL\", \"description\": \"TnL\"}]}";
  }
  json += "]}, \"directSound\": {\"devices\": [";
  // Reported from the last name to the first, so that the sorted list
  // shows which of them were kept.
  for (int i = sounds; i >= 1; --i) {
    char device[128];
    std::snprintf(device, sizeof(device), "%s{\"description\": \"Device %02d\"}", i == sounds ? "" : ", ", i);
    json += device;
  }
  return json + "]}}";
}

TEST_F(SetupScenario, OnlyTheFirst32DevicesAreDescribedAndListed) {
  // 17 adapters make 34 devices; the first adapter reported gets handles 32 and 33.
  const std::string machine =
      WriteMachine(GeneratedMachine(17, "{\"width\": 640, \"height\": 480, \"bpp\": 16}", 0));
  const Result result = RunSetup(machine, "list driver\nselect driver 31\nselect mode 0\nclick ok\n");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::string expected;
  for (int handle = 0; handle < 32; ++handle) {
    char line[64];
    std::snprintf(line, sizeof(line), "%d\tAdapter %02d \\ %s\n", handle, 17 - handle / 2,
                  handle % 2 == 0 ? "HAL" : "TnL");
    expected += line;
  }
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(SetupFile(),
            "D3DDRIVER:   [31] Adapter 02 \\ TnL\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [-1] DISABLED\n");
}

TEST_F(SetupScenario, OnlyTheFirst64ModesAreFetched) {
  // 63 small modes come first in the plain list; 512x384x16 is mode 63,
  // 512x384x32 and 640x480x16 lie beyond the first 64.
  std::string modes;
  for (int i = 0; i < 63; ++i) modes += "{\"width\": " + std::to_string(200 + i) + ", \"height\": 150, \"bpp\": 8}, ";
  modes += "{\"width\": 512, \"height\": 384, \"bpp\": 16}, {\"width\": 512, \"height\": 384, \"bpp\": 32},"
           " {\"width\": 640, \"height\": 480, \"bpp\": 16}";
  const Result result = RunSetup(WriteMachine(GeneratedMachine(1, modes, 0)),
                                 "select driver 0\nlist mode\nselect mode 0\nclick ok\n");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "0\t512x384x16\n");
  EXPECT_EQ(SetupFile(),
            "D3DDRIVER:   [0] Adapter 01 \\ HAL\nMODE:        [63] 512x384x16\nSOUNDDRIVER: [-1] DISABLED\n");
}

TEST_F(SetupScenario, OnlyTheFirst20SoundDevicesAreListed) {
  const Result result =
      RunSetup(WriteMachine(GeneratedMachine(1, "{\"width\": 640, \"height\": 480, \"bpp\": 16}", 25)),
               "list sound\nselect driver 0\nselect mode 0\nselect sound 19\ncheck on\nclick ok\n");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    char line[32];
    std::snprintf(line, sizeof(line), "%d\tDevice %02d\n", i, i + 6);
    expected += line;
  }
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(SetupFile(),
            "D3DDRIVER:   [0] Adapter 01 \\ HAL\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [19] Device 25\n");
}

// An installed game: its folder (holding a setup.cfg of another choice) is
// closed to the player, who runs the program as a user that may only read
// it; root writes anywhere, so root runs it as nobody.
TEST_F(SetupScenario, AFolderClosedToThePlayerKeepsThePlayersOwnCopy) {
  const std::string appData = dir_ + "/appdata";
  const std::string copy = appData + "/VirtualStore" + dir_ + "/setup.cfg";
  const char kOther[] =
      "D3DDRIVER:   [1] Second Adapter \\ Second HAL\nMODE:        [0] 512x384x16\n"
      "SOUNDDRIVER: [-1] DISABLED\n";
  WriteSetupFile(kOther);
  std::filesystem::create_directories(dir_ + "/windows");
  std::filesystem::create_directories(appData);
  std::string runner;
  if (geteuid() == 0) {
    runner = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    ASSERT_EQ(chown((dir_ + "/windows").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(appData.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  } else {
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  }
  const std::string options = "--appdata-dir '" + appData + "'";
  const std::string machine = Machine("setup_three_adapters.json");
  const std::string choose = "select driver 2\nselect mode 2\nselect sound 2\ncheck on\nclick ok\n";

  Result result = RunSetup(machine, choose, "", runner, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(copy), kChosenPrimary);
  EXPECT_EQ(SetupFile(), kOther);
  // The next start shows the player's copy, not the folder's file.
  result = RunSetup(machine, "click ok\n", "", runner, options);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(copy), kChosenPrimary);

  // A link at the copy's place: never written through, and both places are
  // named while the dialog stays open.
  std::filesystem::remove(copy);
  std::filesystem::create_symlink(dir_ + "/script.txt", copy);
  result = RunSetup(machine, choose + "click cancel\n", "", runner, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.output.find("MessageBox \"Setup Info!\": Could not write setup.cfg: "), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\n" + dir_ + "/setup.cfg\n" + copy + "\n"), std::string::npos)
      << result.output;
  EXPECT_TRUE(std::filesystem::is_symlink(copy));
  EXPECT_EQ(SetupFile(), kOther);
  // The same in the player's language, the paths unchanged.
  locale_ = "de_DE.UTF-8";
  result = RunSetup(machine, choose + "click cancel\n", "", runner, options);
  locale_ = "C.UTF-8";
  EXPECT_NE(result.output.find("MessageBox \"Setup\": setup.cfg konnte nicht gespeichert werden: Der "
                               "Spielordner ist schreibgesch\xC3\xBCtzt"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\n" + dir_ + "/setup.cfg\n" + copy + "\n"), std::string::npos)
      << result.output;
  std::filesystem::remove(copy);
  ASSERT_TRUE(test_support::WriteFileText(copy, kChosenPrimary));

  // Once the folder is open to the player, OK writes it and the copy goes.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  result = RunSetup(machine, "click ok\n", "", "", options);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(SetupFile(), kChosenPrimary);
  EXPECT_FALSE(std::filesystem::exists(copy));
  // What is not a plain file of ours stays, and the player is told that the
  // game reads it first.
  std::filesystem::create_symlink(dir_ + "/script.txt", copy);
  result = RunSetup(machine, choose, "", "", options);
  EXPECT_EQ(result.output, "MessageBox \"Setup Info!\": setup.cfg was saved in the game's folder, but the "
                           "game reads your own copy first, which could not be removed:\n\n" + copy + "\n");
  EXPECT_TRUE(std::filesystem::is_symlink(copy));
}

}  // namespace

namespace {

// A row of tests/dialog/languages.tsv: LANG, the language's tag, then the
// texts the player reads.
struct LanguageRow {
  std::string locale, tag, caption, driver, mode, sound, ok, cancel, enable, info, notAll;
};

std::vector<LanguageRow> LanguageRows() {
  std::ifstream in(LANGUAGES_TABLE);
  std::vector<LanguageRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream fieldsIn(line);
    for (std::string field; std::getline(fieldsIn, field, '\t');) fields.push_back(field);
    if (fields.size() != 11) continue;
    rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7],
                    fields[8], fields[9], fields[10]});
  }
  return rows;
}

// The caption, the texts of the dialog's own controls (not the credit lines,
// which are the game team's: the labels without an identifier after the
// three group boxes) and the message boxes.
std::string OwnTexts(const std::string& output) {
  static const std::regex kOwn("^(caption|1003|1004|1007)\t.*|^MessageBox .*");
  std::istringstream in(output);
  std::string kept;
  int groups = 0;
  for (std::string line; std::getline(in, line);) {
    const bool group = line.rfind("-1\t", 0) == 0 && ++groups <= 3;
    if (group || std::regex_match(line, kOwn)) kept += line + "\n";
  }
  return kept;
}

// Down Down Tab Down Tab Tab Tab Down Tab Space Enter: the primary HAL, its
// first mode, sounds on with the first device, OK.
const char kKeyboardChoice[] =
    "key down\nkey down\nkey tab\nkey down\nkey tab\nkey tab\nkey tab\nkey down\nkey tab\n"
    "key space\nkey enter\n";

}  // namespace

// Each language of the table (and a locale the dialog does not speak, which
// gives English): its texts, its message, and the same setup.cfg from the
// same keys as in English.
TEST_F(SetupScenario, TheDialogSpeaksThePlayersLanguage) {
  const std::vector<LanguageRow> rows = LanguageRows();
  ASSERT_GE(rows.size(), 9u) << "tests/dialog/languages.tsv could not be read";
  std::string englishFile;
  for (const LanguageRow& row : rows) {
    SCOPED_TRACE(row.locale);
    locale_ = row.locale;
    std::filesystem::remove(dir_ + "/setup.cfg");
    const Result shown = RunSetup(Machine("setup_three_adapters.json"), "texts\nlabels\nclick ok\n");
    EXPECT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_EQ(OwnTexts(shown.output), "caption\t" + row.caption + "\n-1\t" + row.driver + "\n-1\t" +
                                          row.mode + "\n1003\t" + row.ok + "\n1004\t" + row.cancel +
                                          "\n-1\t" + row.sound + "\n1007\t" + row.enable +
                                          "\nMessageBox \"" + row.info + "\": " + row.notAll + "\n");
    const Result chosen = RunSetup(Machine("setup_three_adapters.json"), kKeyboardChoice);
    EXPECT_EQ(chosen.exitCode, 0) << chosen.errors;
    EXPECT_EQ(chosen.output, "");
    if (englishFile.empty()) {
      englishFile = SetupFile();
      EXPECT_NE(englishFile, kNoFile);
    }
    EXPECT_EQ(SetupFile(), englishFile);
  }
}
