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
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kMachines = D3DU_TEST_MACHINES;
const fs::path kExpected = kMachines / "devinfo";
// The expected report of the built-in machine, which has no file of its own.
const char kBuiltIn[] = "builtin_default";

// Each test runs in a folder of its own, so that no test sees the d3dx.dat
// another one left.
using test_support::ScratchFolder;

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using test_support::ReadFileText;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

ProgramRun RunDevinfo(const ScratchFolder& scratch, const std::string& arguments) {
  const fs::path err = scratch.path() / "stderr.txt";
  const std::string command =
      Quoted(DEVINFO_PROGRAM) + " " + arguments + " 2>" + Quoted(err.string());
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return run;
  }
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFileText(err);
  return run;
}

// The machine files of tests/machines, by name, and the built-in machine.
std::vector<std::string> MachineNames() {
  std::vector<std::string> names = {kBuiltIn};
  for (const fs::directory_entry& entry : fs::directory_iterator(kMachines)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin() + 1, names.end());
  return names;
}

class MachineReportTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MachineReportTest, JsonReportIsTheOneTheRulesGive) {
  const std::string machine = GetParam();
  const fs::path expectedFile = kExpected / (machine + ".json");
  ASSERT_TRUE(fs::exists(expectedFile)) << "no expected report " << expectedFile
                                        << " for the machine " << machine;
  const Json expected = Json::parse(ReadFileText(expectedFile));

  const ScratchFolder scratch("devinfo_test");
  std::string arguments = "--json --windows-dir " + Quoted((scratch.path() / "windows").string());
  if (machine != kBuiltIn) arguments += " --machine " + Quoted((kMachines / (machine + ".json")).string());
  const ProgramRun run = RunDevinfo(scratch, arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const Json report = Json::parse(run.out);
  // As text, so that the order of the members counts as well.
  EXPECT_TRUE(report.dump() == expected.dump())
      << "devinfo's report differs from " << expectedFile << " by the patch:\n"
      << nlohmann::json::diff(nlohmann::json(expected), nlohmann::json(report)).dump(1) << "\n"
      << "or in the order of members:\n"
      << report.dump();
}

INSTANTIATE_TEST_SUITE_P(Devinfo, MachineReportTest, ::testing::ValuesIn(MachineNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(DevinfoTest, WindowsDirectoryIsMadeAndItsCacheServesTheNextRun) {
  const ScratchFolder scratch("devinfo_test");
  const fs::path windows = scratch.path() / "not" / "there" / "yet";
  const std::string arguments = "--json --windows-dir " + Quoted(windows.string());
  const ProgramRun first = RunDevinfo(scratch, arguments);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(fs::is_regular_file(windows / "d3dx.dat"));
  // The second run loads the software rasterizers from the cache instead of
  // measuring them, and must see the same devices.
  const ProgramRun second = RunDevinfo(scratch, arguments);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(Json::parse(second.out).at("count"), 5);
}

TEST(DevinfoTest, TextReportAndHelp) {
  const ScratchFolder scratch("devinfo_test");
  const std::string windowsDir = " --windows-dir " + Quoted((scratch.path() / "windows").string());
  const ProgramRun text = RunDevinfo(scratch, windowsDir);
  ASSERT_EQ(text.exitCode, 0) << text.err;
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
  for (const char* option : {"--json", "--machine FILE", "--windows-dir DIR", "--help"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing in:\n" << help.out;
  }
}

TEST(DevinfoTest, RefusesBadOptionsAndMachinesWithAReasonAndReportsNothing) {
  const ScratchFolder scratch("devinfo_test");
  const fs::path malformed = scratch.path() / "malformed.json";
  std::ofstream(malformed) << R"({"directDraw": {"drivers": [)";
  const fs::path badDepth = scratch.path() / "bad_depth.json";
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
    EXPECT_EQ(run.err.find("--help") != std::string::npos, c.badOptions) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_FALSE(fs::exists(scratch.path() / "windows" / "d3dx.dat"))
      << "the layer ran although the host was refused";
}

}  // namespace
