// d3dx-view as a program: its JSON on a fixture file, its exit status,
// and that it leaves the file as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include "platform/platform.h"
#else
#include <sys/wait.h>
#endif

#include "tests/support/scratch_folder.h"
#include "tools/cache_image_builder.h"
#include "tools/file_loading.h"

namespace {

namespace fs = std::filesystem;
using cache_view_testing::BuildSoftwareCache;
using cache_view_testing::Concat;
using cache_view_testing::DevicePayload;
using cache_view_testing::SoftwareCache;
using cache_view_testing::WordBytes;

using test_support::ReadFileBytes;
using test_support::ReadFileText;

// A folder of the test's own, named for this program.
class TempDir : public test_support::ScratchFolder {
 public:
  TempDir() : ScratchFolder("d3dx_view_test") {}
};

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test runs on without its file.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(test_support::WriteFileBytes(path, bytes));
}

// What one run of the viewer left behind. On POSIX exitCode is -1 when the program did not end by
// exiting, a value no test expects.
struct ProgramRun {
  int exitCode;
  std::string out;
  std::string err;
};

// The viewer under test. A Windows test program may run on another
// machine than the one that built it (under Wine, the build's path is no
// Windows path at all), so there it is found beside the test program: both
// are built into the same folder.
std::string ViewerProgram() {
#ifdef _WIN32
  char self[MAX_PATH];
  // A null module handle asks for the path of the running program itself. The length returned does
  // not count the closing null, so the string is built from exactly that many characters.
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof(self));
  return (fs::path(std::string(self, length)).parent_path() /
          fs::path(D3DX_VIEW_PROGRAM).filename())
      .string();
#else
  return D3DX_VIEW_PROGRAM;
#endif
}

// Runs the viewer through the shell and waits for it to end before reading its output. Both output
// files have fixed names inside `dir`, so a second run in the same folder overwrites the first
// one's. `arguments` goes to the shell as it stands: paths must come through Quoted.
ProgramRun RunViewer(const TempDir& dir, const std::string& arguments) {
  const fs::path out = dir / "stdout.txt";
  const fs::path err = dir / "stderr.txt";
  std::string command = "\"" + ViewerProgram() + "\" " + arguments + " >\"" + out.string() +
                        "\" 2>\"" + err.string() + "\"";
#ifdef _WIN32
  // cmd /c drops the first and the last quote of a command that starts with
  // one; a pair around the whole command is what it drops.
  command = "\"" + command + "\"";
  const int exitCode = std::system(command.c_str());
#else
  // On POSIX std::system returns a wait status, not the exit code: an exit with 2 typically
  // arrives as 512. WEXITSTATUS has a meaning only once WIFEXITED holds, which it does not for a
  // program ended by a signal.
  const int status = std::system(command.c_str());
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return {exitCode, ReadFileText(out), ReadFileText(err)};
}

// Keeps a path with spaces one argument. It escapes nothing, so a quote inside the path, or on
// Windows a backslash at its end, would break the command.
std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// The tags in the order of the JSON array, so comparing the result also checks the order of
// siblings. `at` throws on a missing key, which fails the test.
std::vector<std::string> ChildTags(const nlohmann::json& chunk) {
  std::vector<std::string> tags;
  for (const nlohmann::json& child : chunk.at("children")) tags.push_back(child.at("tag"));
  return tags;
}

// Returns the first match, as a reference into `chunk`, so the parsed document must outlive it.
// Throwing makes a missing tag a failed test and leaves no empty object to be read on.
const nlohmann::json& ChildTagged(const nlohmann::json& chunk, const std::string& tag) {
  for (const nlohmann::json& child : chunk.at("children")) {
    if (child.at("tag") == tag) return child;
  }
  throw std::runtime_error("no child " + tag);
}

TEST(D3dxViewTest, JsonHoldsTheTreeAndTheFileStaysAsItWas) {
  // Each AddChild result serves as the parent or the link target of a later call, so the chunks
  // have to be added from the outside in, and the string before the device record that names it.
  SoftwareCache cache = BuildSoftwareCache();
  const uint32_t strings = cache.image.AddChild(cache.version, "STRS", {});
  const uint32_t name = cache.image.AddChild(strings, "STR", {'R', 'G', 'B'});
  const uint32_t hardware = cache.image.AddChild(cache.version, "HW", {});
  const uint32_t device = cache.image.AddChild(hardware, "DEV", std::vector<uint8_t>(16, 0x11));
  const uint32_t mode =
      cache.image.AddChild(device, "MODE", Concat(Concat(WordBytes(800), WordBytes(600)), WordBytes(32)));
  cache.image.AddChild(mode, "3D", DevicePayload({{0, 1}}, name, {cache.formatR5G6B5}));
  const std::vector<uint8_t> file = cache.image.File();

  TempDir dir;
  const fs::path path = dir / "d3dx.dat";
  WriteFile(path, file);
  const ProgramRun run = RunViewer(dir, "--json " + Quoted(path));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Compares the bytes after the run with those written before it, so any change the viewer made
  // to the file shows here.
  EXPECT_EQ(ReadFileBytes(path), file);

  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json.at("fileSize"), 4096);
  EXPECT_EQ(json.at("header").at("valid"), true);
  EXPECT_EQ(json.at("header").at("usedEnd"), cache.image.UsedEnd());
  EXPECT_TRUE(json.at("damage").empty()) << json.at("damage").dump();
  const nlohmann::json& root = json.at("tree");
  EXPECT_EQ(root.at("offset"), 8);
  EXPECT_EQ(ChildTags(root), std::vector<std::string>{"VER"});
  const nlohmann::json& version = root.at("children")[0];
  EXPECT_EQ(version.at("record").at("thisLayer"), true);
  // STRS was added before HW, yet HW comes first: the later child stands in front. The extra
  // parentheses keep the commas within the braces from splitting the macro's arguments.
  EXPECT_EQ(ChildTags(version), (std::vector<std::string>{"HW", "STRS", "FMTS", "SW"}));
  const nlohmann::json& software = ChildTagged(version, "SW");
  EXPECT_EQ(ChildTags(software), (std::vector<std::string>{"3DRF", "3D", "2D"}));
  const nlohmann::json& rgb = ChildTagged(software, "3D");
  // Three links lead here from the root: VER, SW, 3D.
  EXPECT_EQ(rgb.at("depth"), 3);
  EXPECT_EQ(rgb.at("record").at("formats")[1].at("codeName"), "FORMAT_R5G6B5");

  const nlohmann::json& modeJson = ChildTagged(ChildTagged(ChildTagged(version, "HW"), "DEV"), "MODE");
  // The first of the three words given to the MODE chunk, 800, must come back as the width.
  EXPECT_EQ(modeJson.at("record").at("width"), 800);
  const nlohmann::json& modeDevice = ChildTagged(modeJson, "3D");
  // The device record was given only the offset of the STR chunk; the text shows that the viewer
  // followed it.
  EXPECT_EQ(modeDevice.at("record").at("name").at("text"), "RGB");
  EXPECT_EQ(modeDevice.at("record").at("formats")[0].at("target"), cache.formatR5G6B5);
  const nlohmann::json& format = ChildTagged(ChildTagged(version, "FMTS"), "FMT");
  // Red takes the top five of the sixteen bits, 11 to 15, which makes 0xF800. The mask is a string
  // of eight hex digits in the JSON, not a number.
  EXPECT_EQ(format.at("record").at("pixelFormat").at("dwRBitMask"), "0x0000F800");
}

TEST(D3dxViewTest, DamagedFileIsReadAndReportedWithExitZero) {
  SoftwareCache cache = BuildSoftwareCache();
  // This word, 8 bytes into the chunk at `caps`, is its next-sibling link. Turned to refDevice it
  // must give exactly one finding, placed at the link word and not at the start of the chunk.
  cache.image.SetWord(cache.caps + 8, cache.refDevice);
  TempDir dir;
  const fs::path path = dir / "d3dx.dat";
  WriteFile(path, cache.image.File());

  const ProgramRun text = RunViewer(dir, Quoted(path));
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("damage: 1 finding"), std::string::npos) << text.out;

  // The option stands after FILE here and before it in the test above, so both orders are covered.
  const ProgramRun json = RunViewer(dir, Quoted(path) + " --json");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json damage = nlohmann::json::parse(json.out).at("damage");
  // Stops the test on a wrong count, because indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].at("offset"), cache.caps + 8);
  EXPECT_EQ(damage[0].at("field"), "next sibling");
}

TEST(D3dxViewTest, RefusesWhatItCannotReadWithAReason) {
  TempDir dir;
  const fs::path present = dir / "present.dat";
  WriteFile(present, cache_view_testing::CacheImage().File());
  const fs::path missing = dir / "missing.dat";
  // A folder, named without a trailing separator: before a closing quote a
  // backslash would escape the quote on Windows.
  fs::create_directory(dir / "folder.dat");
  // `message` is only a part of what must appear on stderr, so the usage text may follow it.
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // Status 1 is for a path that cannot be read, 2 for a wrong command line. Where `present` is
  // used the file does exist, so the failure can come only from the arguments.
  const Case cases[] = {
      {Quoted(missing), 1, "no such file"},
      {Quoted(dir / "folder.dat"), 1, "is a folder"},
      {"--verbose " + Quoted(present), 2, "unknown option --verbose"},
      {"--json", 2, "no FILE given"},
      {Quoted(present) + " " + Quoted(present), 2, "one FILE only"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
#ifndef _WIN32
  // Neither may keep the viewer waiting or reading for ever.
  ASSERT_EQ(mkfifo((dir / "fifo.dat").string().c_str(), 0600), 0);
  // A link gives the endless device a name in the test's folder without the rights that making a
  // device node takes.
  fs::create_symlink("/dev/zero", dir / "device.dat");
  all.push_back({Quoted(dir / "fifo.dat"), 1, "is not a regular file"});
  all.push_back({Quoted(dir / "device.dat"), 1, "is not a regular file"});
#endif
  for (const Case& c : all) {
    const ProgramRun run = RunViewer(dir, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    // A refusal must leave stdout empty, so that a reader of the JSON never gets the reason mixed
    // into it.
    EXPECT_TRUE(run.out.empty()) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(missing)) << "a missing file must not be created";
}

TEST(D3dxViewTest, LoadingRefusesFilesOverTheBound) {
  TempDir dir;
  const fs::path path = dir / "big.dat";
  // The bound is inclusive: 100 bytes pass a limit of 100 and fail one of 99. The bytes form no
  // cache, which loading alone does not mind.
  WriteFile(path, std::vector<uint8_t>(100, 0x5A));
  EXPECT_TRUE(cache_view::LoadFileReadOnly(path.string(), 100).ok);
  const cache_view::LoadedFile refused = cache_view::LoadFileReadOnly(path.string(), 99);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("larger than 99 bytes"), std::string::npos) << refused.error;
}

}  // namespace
