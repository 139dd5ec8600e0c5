// devinfo as a program on the simulated machines: its --json report on the
// built-in machine and on every machine of tests/machines, compared with the
// report the layer's rules give for that machine (tests/machines/devinfo/),
// its text, its host options, and its refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enum/d3dx_version.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The folder comes from the build as a string macro. It must stay above kExpected, which is built
// from it: globals of one source file are initialised in the order of their definitions.
const fs::path kMachines = D3DU_TEST_MACHINES;
// Being a subfolder, it is not mistaken for a machine: MachineNames looks at regular files
// directly in kMachines and does not descend.
const fs::path kExpected = kMachines / "devinfo";
// The expected report of the built-in machine, which has no file of its own.
const char kBuiltIn[] = "builtin_default";

// Each test runs in a folder of its own, so that no test sees the d3dx.dat
// another one left.
using test_support::ScratchFolder;

// What one run left behind. exitCode stays -1 when the command could not be started or did not
// exit normally, which matches none of the codes 0, 1 and 2 that the tests expect.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using test_support::ReadFileText;

// Single quotes keep the shell from splitting or expanding a path. The text must not hold a single
// quote itself, as that would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs devinfo in the scratch folder, its working folder.
ProgramRun RunDevinfo(const ScratchFolder& scratch, const std::string& arguments) {
  // popen hands back standard output only, so standard error goes through a file. That keeps the
  // two apart, and the tests can check that one is empty while the other is not. Each run
  // overwrites the file.
  const fs::path err = scratch.path() / "stderr.txt";
  // The && keeps devinfo from running in the wrong folder if cd fails. The change of folder
  // affects only the shell that popen starts, not the test process. The arguments go in unquoted
  // so that they can hold several options; callers quote each path with Quoted.
  const std::string command = "cd " + Quoted(scratch.path().string()) + " && " +
                              Quoted(DEVINFO_PROGRAM) + " " + arguments + " 2>" + Quoted(err.string());
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // ADD_FAILURE records the failure and goes on, where an ASSERT macro would not compile: those
  // return without a value, and this function returns a ProgramRun.
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return run;
  }
  char buffer[4096];
  // Reads until the end of the output before pclose is called, so that the program is not cut off
  // while it still writes. Appending by count keeps a zero byte, should the output hold one.
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code, so the code has to be unpacked. The shell's exit
  // code is that of its last command, here devinfo's. The error file is read only after this
  // point, when the program has finished writing it.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFileText(err);
  return run;
}

// The machine files of tests/machines, by name, and the built-in machine.
std::string MachineArguments(const ScratchFolder& scratch, const std::string& machine) {
  // Not for kBuiltIn, which has no machine file: callers give that machine --windows-dir alone.
  // The windows folder need not exist beforehand, since devinfo makes it.
  return "--windows-dir " + Quoted((scratch.path() / "windows").string()) + " --machine " +
         Quoted((kMachines / (machine + ".json")).string());
}

// The names serve twice: as the parameters of MachineReportTest, from which it finds both the
// machine file and the expected report, and as the names of its test cases. A new .json file in
// the folder therefore becomes a test without any change here.
std::vector<std::string> MachineNames() {
  std::vector<std::string> names = {kBuiltIn};
  for (const fs::directory_entry& entry : fs::directory_iterator(kMachines)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      names.push_back(entry.path().stem().string());
    }
  }
  // A directory is listed in no particular order, so the names are sorted to keep the order of the
  // tests stable. Starting at begin() + 1 leaves the built-in machine in front.
  std::sort(names.begin() + 1, names.end());
  return names;
}

class MachineReportTest : public ::testing::TestWithParam<std::string> {};

// Runs once for each name from MachineNames. The expected file is looked for first, so a machine
// added without one fails with a message that names it instead of being passed over.
TEST_P(MachineReportTest, JsonReportIsTheOneTheRulesGive) {
  const std::string machine = GetParam();
  const fs::path expectedFile = kExpected / (machine + ".json");
  ASSERT_TRUE(fs::exists(expectedFile)) << "no expected report " << expectedFile
                                        << " for the machine " << machine;
  const Json expected = Json::parse(ReadFileText(expectedFile));

  const ScratchFolder scratch("devinfo_test");
  std::string arguments = "--json --windows-dir " + Quoted((scratch.path() / "windows").string());
  // Without --machine devinfo simulates its built-in machine, whose expected report is
  // builtin_default.json.
  if (machine != kBuiltIn) arguments += " --machine " + Quoted((kMachines / (machine + ".json")).string());
  const ProgramRun run = RunDevinfo(scratch, arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  // Parsing and dumping both reports again removes differences in white space. Json is the ordered
  // kind, which keeps members as read. The patch in the failure message uses the plain kind, which
  // sorts them, so an empty patch there means that only the order differs.
  const Json report = Json::parse(run.out);
  // As text, so that the order of the members counts as well.
  EXPECT_TRUE(report.dump() == expected.dump())
      << "devinfo's report differs from " << expectedFile << " by the patch:\n"
      << nlohmann::json::diff(nlohmann::json(expected), nlohmann::json(report)).dump(1) << "\n"
      << "or in the order of members:\n"
      << report.dump();
}

// The lambda makes the machine's name the end of the test's name, so that a failure shows the
// machine. GoogleTest accepts only letters, digits and underscores there, which limits how a
// machine file may be called.
INSTANTIATE_TEST_SUITE_P(Devinfo, MachineReportTest, ::testing::ValuesIn(MachineNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The same command is run twice in one scratch folder. The first run has to create the folder and
// fill the cache, the second finds both.
TEST(DevinfoTest, WindowsDirectoryIsMadeAndItsCacheServesTheNextRun) {
  const ScratchFolder scratch("devinfo_test");
  // Three levels, none of which exists, so creating only the last one would not be enough.
  const fs::path windows = scratch.path() / "not" / "there" / "yet";
  const std::string arguments = "--json --windows-dir " + Quoted(windows.string());
  const ProgramRun first = RunDevinfo(scratch, arguments);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(fs::is_regular_file(windows / "d3dx.dat"));
  // The second run loads the software rasterizers from the cache instead of
  // measuring them, and must see the same devices.
  const ProgramRun second = RunDevinfo(scratch, arguments);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Compared as raw text, byte for byte. The count of 5 checked next therefore holds for the first
  // run as well.
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(Json::parse(second.out).at("count"), 5);
}

TEST(DevinfoTest, TextReportAndHelp) {
  const ScratchFolder scratch("devinfo_test");
  // The leading blank lets this be put directly behind other options.
  const std::string windowsDir = " --windows-dir " + Quoted((scratch.path() / "windows").string());
  const ProgramRun text = RunDevinfo(scratch, windowsDir);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this string. Unlike find, it does not search the rest of the output.
  EXPECT_EQ(text.out.rfind("Devices: 5\n\nDevice 0: Primary Display Driver \\ Microsoft Direct3D Null "
                           "Rasterizer\n",
                           0),
            0u)
      << text.out;
  EXPECT_NE(text.out.find("  D3DX_DEFAULT                  device 4 (Primary Display Driver \\ "
                          "Microsoft Direct3D Hardware Transform and Lighting acceleration capable "
                          "device)\n"),
            std::string::npos)
      << text.out;

  const ProgramRun help = RunDevinfo(scratch, "--help");
  EXPECT_EQ(help.exitCode, 0);
  // --machine and --windows-dir are not written in devinfo's own part of the help. Finding them
  // shows that the host's lines were put in.
  for (const char* option : {"--json", "--machine FILE", "--windows-dir DIR", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing in:\n" << help.out;
  }
  // The places the game's reader looks for setup.cfg, in its order.
  std::string placesText = help.out;
  // The help is wrapped and indented, so a sentence runs across several lines. Line ends become
  // blanks and runs of blanks become one, which lets the sentence be found wherever it is broken.
  for (char& c : placesText) c = c == '\n' ? ' ' : c;
  placesText = std::regex_replace(placesText, std::regex(" +"), " ");
  EXPECT_NE(placesText.find("the player's own copy first, then the working folder's, then the copy and "
                            "the one beside this program"),
            std::string::npos)
      << help.out;
}

// Covers refusals by the host: options it does not know, a missing value, and machine files or
// folders it cannot use. ParseOptions passes such arguments on without complaint, so these
// messages come from behind it.
TEST(DevinfoTest, RefusesBadOptionsAndMachinesWithAReasonAndReportsNothing) {
  const ScratchFolder scratch("devinfo_test");
  const fs::path malformed = scratch.path() / "malformed.json";
  // The stream is a temporary and is closed at the end of the statement, so the file is complete
  // before devinfo reads it. The text stops inside the array on purpose.
  std::ofstream(malformed) << R"({"directDraw": {"drivers": [)";
  const fs::path badDepth = scratch.path() / "bad_depth.json";
  // Well-formed JSON with a value that is refused: the expected message has to lead to the very
  // member, /directDraw/drivers/0/modes/0/bpp.
  std::ofstream(badDepth) << R"({"directDraw": {"drivers": [{"modes": [{"width": 640, "height": 480, "bpp": 13}]}]}})";
  const fs::path plainFile = scratch.path() / "plain_file";
  std::ofstream(plainFile) << "not a folder";
  // A FIFO with no writer: a program that read it would wait for ever.
  const fs::path fifo = scratch.path() / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string windowsDir = " --windows-dir " + Quoted((scratch.path() / "windows").string());

  struct Case {
    std::string arguments;
    std::string message;
    bool badOptions;  // then, and only then, the user is pointed to --help
  };
  // The case with --machine and no value leaves windowsDir out, because --machine has to be the
  // last argument.
  const Case cases[] = {
      {"--verbose" + windowsDir, "unknown option --verbose", true},
      {"stray" + windowsDir, "unexpected argument stray", true},
      {"--json --machine", "--machine needs a value", true},
      {"--machine " + Quoted((scratch.path() / "missing.json").string()) + windowsDir,
       "missing.json: cannot be read", false},
      {"--machine " + Quoted(malformed.string()) + windowsDir, "malformed.json: (top): malformed JSON",
       false},
      {"--machine " + Quoted(badDepth.string()) + windowsDir,
       "bad_depth.json: /directDraw/drivers/0/modes/0/bpp: 13 is not a colour depth", false},
      {"--machine " + Quoted(fifo.string()) + windowsDir, "fifo.json: is not a regular file", false},
      {"--machine " + Quoted(scratch.path().string()) + windowsDir, ": is a folder, not a machine file",
       false},
      {"--windows-dir " + Quoted(plainFile.string()), "cannot create the folder", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunDevinfo(scratch, c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("devinfo: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Compares two truth values, so it fails both when the hint is missing after a wrong option
    // and when it appears after a machine file that was refused.
    EXPECT_EQ(run.err.find("--help") != std::string::npos, c.badOptions) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // The runs share one scratch folder, so a single look after the loop covers every case that
  // named this windows folder.
  EXPECT_FALSE(fs::exists(scratch.path() / "windows" / "d3dx.dat"))
      << "the layer ran although the host was refused";
}

// Each reason the dialog or the layer has for leaving something out, on the
// machine that shows it, as --explain --json gives it.
TEST(DevinfoExplainTest, JsonSaysForEachReportDeviceAndModeWhetherAndWhyNotOffered) {
  // One entry to look up in a report: the machine, the place in its JSON, and the answer expected
  // there.
  struct Case {
    const char* machine;
    const char* pointer;  // JSON pointer of the member that holds "offered"
    bool offered;
    const char* reason;  // a part of the reason; "" when offered
  };
  // Cases of one machine stand together, so that one run serves them all. Limits are tested at
  // their edges: counting from 0, device 31 is the 32nd and still offered, while device 32 is the
  // first one beyond the limit.
  const Case cases[] = {
      {"builtin_default", "/drivers/0", true, ""},
      {"builtin_default", "/devices/0", false, "the null device; the dialog lists only hardware"},
      {"builtin_default", "/devices/2", false, "a software rasterizer; the dialog lists only hardware"},
      {"builtin_default", "/devices/2/modeOffers/10", false, "its device is not listed"},
      {"builtin_default", "/devices/4/modeOffers/10", true, ""},
      {"builtin_default", "/devices/4/modeOffers/0", false, "not one of the game's six modes"},
      {"explain_many_devices", "/devices/31", true, ""},
      {"explain_many_devices", "/devices/32", false, "beyond the first 32 devices"},
      {"explain_many_devices", "/drivers/0", false, "its hardware devices are beyond the first 32"},
      {"explain_many_devices", "/drivers/1", true, ""},
      {"explain_many_modes", "/devices/0/modeOffers/0", true, ""},
      {"explain_many_modes", "/devices/0/modeOffers/65", false, "beyond the first 64 modes"},
      {"two_adapters", "/drivers/1", false, "merged into report 0, an earlier report of the same adapter"},
      {"skipped_drivers", "/drivers/1", false,
       "the driver could not be created (DirectDrawCreateEx returned 0x887601FF)"},
      {"skipped_drivers", "/drivers/2", false,
       "identifier could not be read (GetDeviceIdentifier returned 0x80004005)"},
      {"setup_software_only", "/drivers/0", false, "Direct3D reports no hardware device"},
      {"enumerate_failed", "/drivers/0", false, "DirectDrawEnumerateExA returned 0x80004005"},
      {"explain_report_failed", "/drivers/1", false,
       "it failed (QueryInterface returned 0x80004002), and with it the layer's whole device list"},
      {"explain_report_failed", "/drivers/0", false, "report 1 failed"},
      {"explain_layer_failed", "/drivers/0", false, "the layer could not be built: 0x88760091"},
  };
  const ScratchFolder scratch("devinfo_test");
  std::string lastMachine;
  Json report;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + c.pointer);
    // Runs devinfo only when the machine changes; otherwise the report of the previous case is
    // used again. lastMachine starts empty, so the first case always runs.
    if (c.machine != lastMachine) {
      lastMachine = c.machine;
      // Removes the d3dx.dat of the previous machine, which would otherwise be the cache that this
      // machine's run finds.
      fs::remove_all(scratch.path() / "windows");
      const std::string arguments =
          lastMachine == kBuiltIn ? "--windows-dir " + Quoted((scratch.path() / "windows").string())
                                  : MachineArguments(scratch, lastMachine);
      const ProgramRun run = RunDevinfo(scratch, "--explain --json " + arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      report = Json::parse(run.out);
    }
    const Json& entry = report.at(Json::json_pointer(c.pointer));
    EXPECT_EQ(entry.at("offered"), c.offered) << entry.dump();
    if (c.offered) {
      EXPECT_FALSE(entry.contains("reason")) << entry.dump();
    } else {
      // A missing reason reads as an empty string, in which no expected reason is found, so the
      // case fails here without an exception.
      EXPECT_NE(entry.value("reason", "").find(c.reason), std::string::npos)
          << entry.dump();
    }
  }
}

// Checks that --explain only adds to the JSON report: the added members are taken out again, and
// what remains has to equal the plain report. The second half checks how the text form gathers
// modes under their reasons.
TEST(DevinfoExplainTest, JsonKeepsThePlainReportAndTextGroupsModesByReason) {
  const ScratchFolder scratch("devinfo_test");
  const ProgramRun plain = RunDevinfo(scratch, "--json " + MachineArguments(scratch, "explain_many_modes"));
  const ProgramRun explained =
      RunDevinfo(scratch, "--json --explain " + MachineArguments(scratch, "explain_many_modes"));
  ASSERT_EQ(explained.exitCode, 0) << explained.err;
  Json json = Json::parse(explained.out);
  EXPECT_EQ(json.at("summary"), "The layer was built with 1 device; the dialog offers 1.");
  EXPECT_EQ(json.at("drivers").size(), 1u);
  EXPECT_EQ(json.at("devices").at(0).at("modeOffers").size(), 66u);
  // Without the explanation's members it is the plain report, member for member.
  for (const char* member : {"summary", "modeTable", "drivers", "setupFile"}) json.erase(member);
  // Erasing a member that is not there does nothing, so one list serves devices with and without a
  // reason.
  for (Json& device : json.at("devices")) {
    for (const char* member : {"offered", "reason", "modeOffers", "whyNoMode"}) device.erase(member);
  }
  EXPECT_EQ(json.dump(), Json::parse(plain.out).dump());

  const ProgramRun text = RunDevinfo(scratch, "--explain " + MachineArguments(scratch, "explain_many_modes"));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The list after "not one of the game's six modes" is cut after its first entry, as more follow.
  // The list for the limit is given whole: of the 66 modes, numbers 64 and 65 are the two beyond
  // the first 64.
  const char* expectedLines[] = {
      "What the setup dialog offers\nThe layer was built with 1 device; the dialog offers 1.\n",
      "  report 0: Primary Display Driver (no GUID, monitor 0)\n    offered\n",
      "  device 0: Primary Display Driver \\ Display HAL\n    offered\n"
      "    modes offered:\n      512x384x16 (mode 0)\n",
      "    modes not offered, not one of the game's six modes:\n      513x100x16 (mode 1), ",
      "    modes not offered, beyond the first 64 modes of the device's list, which are all the "
      "dialog looks at:\n      576x100x16 (mode 64), 640x480x16 (mode 65)\n",
  };
  for (const char* line : expectedLines) {
    EXPECT_NE(text.out.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text.out;
  }
}

TEST(DevinfoReportTest, FileHoldsVersionPlatformExplanationAndCacheAndNamesNoOtherPath) {
  const ScratchFolder scratch("devinfo_test");
  const std::string arguments = MachineArguments(scratch, "explain_many_modes");
  // The first run writes d3dx.dat; the report of the second describes it.
  ASSERT_EQ(RunDevinfo(scratch, arguments).exitCode, 0);
  // bug.txt is a relative name and lands in the scratch folder, because RunDevinfo changes to it
  // first.
  const ProgramRun run = RunDevinfo(scratch, "--report bug.txt " + arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  const std::string text = ReadFileText(scratch.path() / "bug.txt");
  const std::string windows = (scratch.path() / "windows").string();
  // The version macro is joined into the literals at compile time, so a new version needs no
  // change here.
  const char* expectedLines[] = {
      "devinfo " D3DX_VERSION_STRING " report\nLayer: d3dx " D3DX_VERSION_STRING "\nPlatform: Linux, simulated machine: machine file explain_many_modes.json\n",
      "\n== Setup dialog ==\nWhat the setup dialog offers\nThe layer was built with 1 device;",
      "      576x100x16 (mode 64), 640x480x16 (mode 65)\n",
      "\n== d3dx.dat ==\n",
      "  why: the machine's shared cache in the Windows directory\n",
      "; the header is valid\n",
      "  damage: none found\n",
  };
  for (const char* line : expectedLines) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
  }
  EXPECT_NE(text.find("Windows directory: " + windows + "\n"), std::string::npos) << text;
  // The simulated machine joins the file name with a backslash, even behind a Linux path.
  EXPECT_NE(text.find("  in use: " + windows + "\\d3dx.dat\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Working folder: " + scratch.path().string() + "\n"), std::string::npos) << text;
  // The machine file's folder is named nowhere, nor the report's own name.
  EXPECT_EQ(text.find(kMachines.string()), std::string::npos) << text;
  EXPECT_EQ(text.find("bug.txt"), std::string::npos) << text;
  // The report is first written under a name ending in .new; after a successful run nothing may be
  // left under it.
  EXPECT_FALSE(fs::exists(scratch.path() / "bug.txt.new"));
}

TEST(DevinfoReportTest, WritesOnlyIntoAFileOfItsOwnAndFailsClearly) {
  const ScratchFolder scratch("devinfo_test");
  const std::string arguments = MachineArguments(scratch, "one_adapter");
  // A report name that is a link to a stranger's file, and a link planted
  // under the name of the new file: neither target is written.
  const fs::path stranger = scratch.path() / "stranger.txt";
  const fs::path planted = scratch.path() / "planted.txt";
  ASSERT_TRUE(test_support::WriteFileText(stranger, "stranger's"));
  ASSERT_TRUE(test_support::WriteFileText(planted, "planted"));
  // linked.txt leads to stranger.txt and linked.txt.new to planted.txt. Writing through either
  // link would change the text of its target, which is compared after the run.
  fs::create_symlink(stranger, scratch.path() / "linked.txt");
  fs::create_symlink(planted, scratch.path() / "linked.txt.new");
  const ProgramRun linked = RunDevinfo(scratch, "--report linked.txt " + arguments);
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_EQ(ReadFileText(stranger), "stranger's");
  EXPECT_EQ(ReadFileText(planted), "planted");
  // symlink_status looks at the name itself and does not follow a link. A regular file here thus
  // means that the link was replaced; a check that follows links would also pass if it were still
  // there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch.path() / "linked.txt")));
  EXPECT_EQ(ReadFileText(scratch.path() / "linked.txt").rfind("devinfo " D3DX_VERSION_STRING " report\n", 0), 0u);

  struct Case {
    std::string arguments;
    std::string message;
    int exitCode;
  };
  fs::create_directory(scratch.path() / "folder");
  // Exit code 1 stands for a report that could not be written, 2 for options refused by
  // ParseOptions. A lone --report has no argument behind it, and --json with --report is refused
  // once all arguments have been read.
  const Case cases[] = {
      {"--report missing/bug.txt " + arguments,
       "devinfo: cannot write the report to missing/bug.txt: its folder does not exist", 1},
      {"--report folder " + arguments, "devinfo: cannot write the report to folder: ", 1},
      {"--report", "devinfo: --report needs a file\n", 2},
      {"--json --report bug.txt " + arguments, "devinfo: --report writes text and takes no --json\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunDevinfo(scratch, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // The failed runs must leave things as they were: the folder is still a folder, no .new file
  // remains, and the refused --json --report run wrote no bug.txt.
  EXPECT_TRUE(fs::is_directory(scratch.path() / "folder"));
  EXPECT_FALSE(fs::exists(scratch.path() / "folder.new"));
  EXPECT_FALSE(fs::exists(scratch.path() / "bug.txt"));
}

// The choice the built-in machine's dialog would write: its T&L HAL device,
// 640x480x16 and its first sound device.
const char kBuiltInChoice[] =
    "D3DDRIVER:   [4] Primary Display Driver \\ Microsoft Direct3D Hardware Transform and "
    "Lighting acceleration capable device\n"
    "MODE:        [16] 640x480x16\n"
    "SOUNDDRIVER: [0] Primary Sound Driver\n";

TEST(DevinfoExplainTest, SaysWhichChoicesOfSetupCfgStillMatch) {
  // Each case gives the setup.cfg, the machine, and what both forms of the explanation have to say
  // about them.
  struct Case {
    const char* what;
    const char* file;  // null: no setup.cfg
    const char* machine;
    const char* expectedJson;
    const char* expectedText;
  };
  // The third case reads the built-in machine's choice on another machine. Device 4 is gone, so
  // device 0 would start. The mode is matched by its size and depth, not its number: 640x480x16
  // was mode 16 and is found as mode 65, which is beyond the 64 modes the dialog looks at. One
  // choice can therefore match while the others do not.
  const Case cases[] = {
      {"no file", nullptr, kBuiltIn, R"({"state": "missing"})",
       "\nsetup.cfg in the working folder: none\n"},
      {"every choice matches", kBuiltInChoice, kBuiltIn,
       R"({"state": "read",
           "driver": {"handle": 4, "name": "Primary Display Driver \\ Microsoft Direct3D Hardware Transform and Lighting acceleration capable device",
                      "matches": true, "resolvedHandle": 4},
           "mode": {"index": 16, "mode": [640, 480, 16], "matches": true},
           "sound": {"position": 0, "name": "Primary Sound Driver", "matches": true}})",
       "  mode [16] 640x480x16: matches\n  sound [0] Primary Sound Driver: matches\n"},
      {"another machine", kBuiltInChoice, "explain_many_modes",
       R"({"state": "read",
           "driver": {"handle": 4, "name": "Primary Display Driver \\ Microsoft Direct3D Hardware Transform and Lighting acceleration capable device",
                      "matches": false, "reason": "device gone", "resolvedHandle": 0},
           "mode": {"index": 16, "mode": [640, 480, 16], "matches": true},
           "sound": {"position": 0, "name": "Primary Sound Driver", "matches": false,
                     "reason": "sound device gone"}})",
       "does not match: device gone; the game would start device 0 (Primary Display Driver \\ "
       "Display HAL) instead\n  mode [16] 640x480x16: matches, now as mode 65; the setup dialog "
       "would not offer that mode\n"},
      {"damaged file", "MODE: [1] 1x1x1\n", kBuiltIn,
       R"({"state": "damaged",
           "error": "not as the setup program writes it: line 1, column 1: expected \"D3DDRIVER:   [\""})",
       "setup.cfg in the working folder: not as the setup program writes it: line 1, column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that no setup.cfg or d3dx.dat of an earlier one is found. The
    // first case depends on there being no setup.cfg.
    const ScratchFolder scratch("devinfo_test");
    if (c.file != nullptr) {
      ASSERT_TRUE(test_support::WriteFileText(scratch / "setup.cfg", c.file));
    }
    const std::string arguments =
        std::string(c.machine) == kBuiltIn
            ? "--windows-dir " + Quoted((scratch.path() / "windows").string())
            : MachineArguments(scratch, c.machine);
    const ProgramRun json = RunDevinfo(scratch, "--explain --json " + arguments);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Both sides are parsed and dumped, so the line breaks and indents of the raw literals do not
    // count, but the order of the members does.
    EXPECT_EQ(Json::parse(json.out).at("setupFile").dump(), Json::parse(c.expectedJson).dump());
    const ProgramRun text = RunDevinfo(scratch, "--explain " + arguments);
    EXPECT_NE(text.out.find(c.expectedText), std::string::npos) << text.out;
  }
}

TEST(DevinfoReportTest, FileQuotesSetupCfgAndSaysWhetherItMatches) {
  const ScratchFolder scratch("devinfo_test");
  ASSERT_TRUE(test_support::WriteFileText(scratch / "setup.cfg", kBuiltInChoice));
  // No --machine is given, so the platform line checked at the end has to name the built-in
  // machine.
  const ProgramRun run =
      RunDevinfo(scratch, "--report bug.txt --windows-dir " + Quoted((scratch / "windows").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = ReadFileText(scratch / "bug.txt");
  EXPECT_NE(text.find("  sound [0] Primary Sound Driver: matches\n"), std::string::npos) << text;
  // The quoted lines of the file are indented by two blanks. The first and the last line are both
  // looked for, which shows that the quote is not cut short.
  EXPECT_NE(text.find("\n== setup.cfg in the working folder ==\n  D3DDRIVER:   [4] Primary Display "
                      "Driver \\ Microsoft"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  SOUNDDRIVER: [0] Primary Sound Driver\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Platform: Linux, simulated machine: the built-in one\n"), std::string::npos);
}

// An installed game's player has a copy of their own, which the game reads
// before the working folder's file: the report shows both and says so, and
// names the copy below %LOCALAPPDATA%, not the player's home folder.
TEST(DevinfoReportTest, ShowsThePlayersCopyBesideTheFolderFileAndWhichTheGameReads) {
  const ScratchFolder scratch("devinfo_test");
  const std::filesystem::path appData = scratch / "appdata";
  // relative_path() takes off the leading slash. Joining an absolute path with / would drop
  // everything before it, and the copy would land outside appData. A scratch folder /tmp/x gives
  // appData/VirtualStore/tmp/x/setup.cfg.
  const std::filesystem::path copy =
      appData / "VirtualStore" / scratch.path().relative_path() / "setup.cfg";
  std::filesystem::create_directories(copy.parent_path());
  // The two files differ on purpose: the player's copy chooses device 4 and the folder's file
  // device 7, so the checks below can tell which one stands under which heading.
  ASSERT_TRUE(test_support::WriteFileText(copy, kBuiltInChoice));
  ASSERT_TRUE(test_support::WriteFileText(
      scratch / "setup.cfg", "D3DDRIVER:   [7] Other\nMODE:        [0] 640x480x16\nSOUNDDRIVER: [-1] DISABLED\n"));
  const std::string options = " --windows-dir " + Quoted((scratch / "windows").string()) +
                              " --appdata-dir " + Quoted(appData.string());
  const ProgramRun run = RunDevinfo(scratch, "--report bug.txt" + options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = ReadFileText(scratch / "bug.txt");
  // The scratch path begins with a slash, so it is appended as it is.
  const std::string shown = "%LOCALAPPDATA%/VirtualStore" + scratch.path().string() + "/setup.cfg";
  EXPECT_NE(text.find("setup.cfg, the player's own copy " + shown + " (read before the working folder's):\n"
                      "  driver [4] Primary Display Driver"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n== setup.cfg in the working folder ==\n  D3DDRIVER:   [7] Other\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n== setup.cfg, the player's own copy, which the game reads ==\n  D3DDRIVER:   [4] "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(appData.string()), std::string::npos) << "the report names the home folder";
  // Repeats the question in JSON, where setupFile has to describe the player's copy and not the
  // file in the working folder.
  const ProgramRun json = RunDevinfo(scratch, "--explain --json" + options);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto setupFile = nlohmann::json::parse(json.out).at("setupFile");
  EXPECT_EQ(setupFile.at("place"), "player");
  EXPECT_EQ(setupFile.at("file"), shown);
}

// Started from another working folder, as by a launcher: the game reads the
// player's copy of the program's own folder, and the explanation says so.
TEST(DevinfoReportTest, FromAnotherWorkingFolderThePlayersCopyOfTheProgramsFolderIsRead) {
  // No setup.cfg is written into the scratch folder, so the working folder has none to offer.
  const ScratchFolder scratch("devinfo_test");
  const std::filesystem::path appData = scratch / "appdata";
  // canonical resolves links and relative parts and throws if the program does not exist. The
  // expected text below is built from this same path.
  const std::filesystem::path programFolder = std::filesystem::canonical(DEVINFO_PROGRAM).parent_path();
  // Maps the program's folder into VirtualStore as the test above does with the working folder.
  // The file lies below the scratch folder, so nothing is written beside the real program.
  const std::filesystem::path copy = appData / "VirtualStore" / programFolder.relative_path() / "setup.cfg";
  std::filesystem::create_directories(copy.parent_path());
  ASSERT_TRUE(test_support::WriteFileText(copy, kBuiltInChoice));
  const ProgramRun run = RunDevinfo(scratch, "--explain --windows-dir " + Quoted((scratch / "windows").string()) +
                                                 " --appdata-dir " + Quoted(appData.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string shown = "%LOCALAPPDATA%/VirtualStore" + programFolder.string() + "/setup.cfg";
  EXPECT_NE(run.out.find("setup.cfg, the player's own copy of the program's folder " + shown +
                         " (none in the working folder):\n  driver [4] Primary Display Driver"),
            std::string::npos)
      << run.out;
}

}  // namespace
