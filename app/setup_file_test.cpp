// setup.cfg: the byte layout the game reads, reading it back (damaged files
// included), and writing that never leaves a torn or lost file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/setup_state.h"
#include "tests/support/scratch_folder.h"
#ifndef _WIN32
#include <sys/stat.h>

#include "platform/linux/host_settings.h"
#endif

namespace {

// setup.cfg is a text file: its lines end as the platform's text lines do.
#ifdef _WIN32
#define EOL "\r\n"
#else
#define EOL "\n"
#endif

void SaveText(const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(test_support::WriteFileText(name, bytes));
}

std::string LoadText(const std::string& name) { return test_support::ReadFileText(name); }

// Each test runs in a fresh working folder, where setup.cfg lives.
template <typename Base>
class InWorkingFolder : public Base {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
#ifndef _WIN32
    host::ClearPosixFaults();
#endif
    std::filesystem::current_path(previous_);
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

  const test_support::ScratchFolder dir_{"setup_file_test"};
  std::filesystem::path previous_;
};

using SetupFileTest = InWorkingFolder<::testing::Test>;

TEST_F(SetupFileTest, WritesTheThreeLinesTheGameReadsAndReadsThemBack) {
  ChooseDriverModeAndSound("Example Display Adapter \\ Direct3D HAL", true);
  ASSERT_TRUE(WriteSetupFile());
  EXPECT_EQ(LoadText("setup.cfg"),
            "D3DDRIVER:   [1] Example Display Adapter \\ Direct3D HAL" EOL
            "MODE:        [5] 640x480x16" EOL
            "SOUNDDRIVER: [0] Example Sound Device" EOL);
  EXPECT_FALSE(std::filesystem::exists("setup.cfg.new"));

  ReadSetupFile();
  ASSERT_TRUE(parsedSetup.read);
  const SetupChoice& choice = parsedSetup.choice;
  EXPECT_EQ(choice.deviceHandle, 1);
  EXPECT_STREQ(choice.deviceName, "Example Display Adapter \\ Direct3D HAL");
  EXPECT_EQ(choice.modeIndex, 5);
  EXPECT_EQ(choice.width, 640u);
  EXPECT_EQ(choice.height, 480u);
  EXPECT_EQ(choice.bitsPerPixel, 16u);
  EXPECT_EQ(choice.soundEnabled, 1);
  EXPECT_EQ(choice.soundPosition, 0);
  EXPECT_STREQ(choice.soundName, "Example Sound Device");
}

TEST_F(SetupFileTest, SoundNotEnabledWritesTheDisabledLineWhateverIsSelected) {
  ChooseDriverModeAndSound("A \\ B", false);
  ASSERT_TRUE(WriteSetupFile());
  const std::string written = LoadText("setup.cfg");
  EXPECT_EQ(written.substr(written.find("SOUNDDRIVER")), "SOUNDDRIVER: [-1] DISABLED" EOL);
  ReadSetupFile();
  ASSERT_TRUE(parsedSetup.read);
  EXPECT_EQ(parsedSetup.choice.soundEnabled, 0);
  EXPECT_EQ(parsedSetup.choice.soundPosition, -1);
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

// The setup program reads the file with the game's reader: what the game
// accepts it reads as the same choice, what the game refuses it reads as
// nothing, so that it never preselects a choice the game would not start.
TEST_F(SetupFileTest, ReadsWhatTheGameAcceptsAndNothingElse) {
  const std::string good =
      "D3DDRIVER:   [2] Primary \\ HAL\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] Beta\n";
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"well formed", good, true},
      {"windows line endings",
       "D3DDRIVER:   [2] Primary \\ HAL\r\nMODE:        [3] 800x600x16\r\nSOUNDDRIVER: [1] Beta\r\n", true},
      {"no final line ending", good.substr(0, good.size() - 1), true},
      {"a byte order mark", "\xEF\xBB\xBF" + good, true},
      {"blanks after the names",
       "D3DDRIVER:   [2] Primary \\ HAL \t\nMODE:        [3] 800x600x16  \nSOUNDDRIVER: [1] Beta \n", true},
      {"a name containing MODE:",
       "D3DDRIVER:   [2] Odd MODE: [7] 1x1x1 \\ HAL\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n", true},
      {"no SOUNDDRIVER", good.substr(0, good.find("SOUND")), false},
      {"keywords in lower case", "d3ddriver:   [2] P\nmode:        [3] 800x600x16\nsounddriver: [1] B\n", false},
      {"text for the handle", "D3DDRIVER:   [two] P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n", false},
      {"an out-of-range number", "D3DDRIVER:   [99999999999] P\nMODE:        [3] 8x6x1\nSOUNDDRIVER: [1] B\n", false},
      {"a sound position below -1", "D3DDRIVER:   [2] P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [-2] B\n", false},
      {"a line cut after its number", "D3DDRIVER:   [2] P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1", false},
      {"[1 name", "D3DDRIVER:   [2 P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n", false},
      {"[1]Name", "D3DDRIVER:   [2]P\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [1] B\n", false},
      {"truncated in the mode line", "D3DDRIVER:   [2] P\nMODE:        [3] 800x6", false},
      {"a token of 300 characters", std::string(300, 'x') + " " + good, false},
  };
  for (const Case& c : cases) {
    SaveText("setup.cfg", c.text);
    ReadSetupFile();
    EXPECT_EQ(parsedSetup.read, c.read) << c.name;
    SetupChoice game{};
    SetupParseError error{};
    const bool gameReads = D3DXParseSetupText(c.text.data(), c.text.size(), &game, &error) != 0;
    EXPECT_EQ(gameReads, c.read) << c.name;
    if (gameReads && parsedSetup.read) {
      EXPECT_EQ(std::memcmp(&game, &parsedSetup.choice, sizeof(game)), 0) << c.name;
    }
  }
  // A missing file reads as nothing at all.
  std::filesystem::remove("setup.cfg");
  ReadSetupFile();
  EXPECT_FALSE(parsedSetup.read);
}

TEST_F(SetupFileTest, CarriageReturnsAndLineFeedsInNamesAreWrittenAsSpaces) {
  struct Case {
    const char* driver;
    const char* sound;
    const char* driverWritten;
    const char* soundWritten;
  };
  const Case cases[] = {
      {"Plain \\ HAL", "Plain Sound", "Plain \\ HAL", "Plain Sound"},
      {"Two\nLines \\ HAL", "Sound\r\nCard", "Two Lines \\ HAL", "Sound  Card"},
      {"\rStarts \\ ends\n", "\n", " Starts \\ ends ", " "},
      // Every other byte stays as it is.
      {"Tab\there \\ \xe9t\xe9", "Bell\a\x7f", "Tab\there \\ \xe9t\xe9", "Bell\a\x7f"},
  };
  for (const Case& c : cases) {
    ChooseDriverModeAndSound(c.driver, true);
    static SoundDeviceRecord sound;
    std::strcpy(sound.description, c.sound);
    selectedSoundRecord = &sound;
    ASSERT_TRUE(WriteSetupFile()) << c.driver;
    EXPECT_EQ(LoadText("setup.cfg"), std::string("D3DDRIVER:   [1] ") + c.driverWritten +
                                         EOL "MODE:        [5] 640x480x16" EOL "SOUNDDRIVER: [0] " +
                                         c.soundWritten + EOL)
        << c.driver;
  }
  // A name of the full 255 characters keeps them all, line feeds included.
  std::string longName(255, 'n');
  longName[100] = '\n';
  ChooseDriverModeAndSound(longName.c_str(), false);
  ASSERT_TRUE(WriteSetupFile());
  longName[100] = ' ';
  ReadSetupFile();
  ASSERT_TRUE(parsedSetup.read);
  EXPECT_STREQ(parsedSetup.choice.deviceName, longName.c_str());
}

// What the player's folder may hold under our names, a hostile link, FIFO or
// device among them, and what a full disk does to the write. Each case is
// read at start-up and then written over; no case may block, and none may
// change anything in the folder but setup.cfg (or, refused, nothing at all).
#define OLD_LINES \
  "D3DDRIVER:   [0] Old" EOL "MODE:        [0] 640x480x16" EOL "SOUNDDRIVER: [-1] DISABLED" EOL
#define NEW_LINES                                                     \
  "D3DDRIVER:   [1] New \\ HAL" EOL "MODE:        [5] 640x480x16" EOL \
  "SOUNDDRIVER: [0] Example Sound Device" EOL

#ifdef _WIN32
#define INJECT_FAULT_AT(call, nth, error) \
  GTEST_SKIP() << "only the Linux substitute takes injected faults"
#else
#define INJECT_FAULT_AT(call, nth, error) host::FailPosixCall(host::PosixCall::call, nth, error)
#endif
#define INJECT_FAULT(call, error) INJECT_FAULT_AT(call, 1, error)
#ifdef _WIN32
#define INJECT_PERSISTENT_FAULT(call, error) INJECT_FAULT_AT(call, 1, error)
#else
#define INJECT_PERSISTENT_FAULT(call, error) host::FailPosixCall(host::PosixCall::call, 1, error, true)
#endif

// A symbolic link to a file. The C++ library of the Windows build has no
// links, so there the platform makes them.
void Link(const char* target, const char* link) {
#ifdef _WIN32
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkA(link, target, kUnprivileged)) {
    GTEST_SKIP() << "no link can be made here: error " << GetLastError();
  }
  // Wine reports success and makes nothing.
  const DWORD attributes = GetFileAttributesA(link);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "the platform said it made a link but made none";
  }
#else
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (error) GTEST_SKIP() << "no link can be made here: " << error.message();
#endif
}

// What a name in the working folder is: a link (with its target where the
// C++ library can tell it), a file with its bytes, a folder or another kind.
std::string Describe(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.string().c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return "link";
  }
#endif
  const std::filesystem::file_status status = std::filesystem::symlink_status(path);
  if (std::filesystem::is_symlink(status)) {
    return "link to " + std::filesystem::read_symlink(path).string();
  }
  if (std::filesystem::is_regular_file(status)) return "file: " + LoadText(path.string());
  if (std::filesystem::is_directory(status)) return "folder";
  return "special file";
}

void Fifo(const char* name) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its file system (" << name << ")";
#else
  std::filesystem::remove(name);
  ASSERT_EQ(mkfifo(name, 0600), 0) << std::strerror(errno);
#endif
}

void DeviceLink(const char* name) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no devices in its file system (" << name << ")";
#else
  std::filesystem::remove(name);
  Link("/dev/zero", name);
#endif
}

struct HostileCase {
  const char* name;
  // Lays out the folder, which already holds setup.cfg and target.txt, each
  // with OLD_LINES. May skip the case where the platform has no such thing.
  void (*plant)();
  // Readies a failure of the write, or null.
  void (*fail)();
  bool readsOldChoice;
  bool written;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase kHostileCases[] = {
    {"SetupCfgLinksToAFile",
     [] {
       std::filesystem::remove("setup.cfg");
       Link("target.txt", "setup.cfg");
     },
     nullptr, true, true},
    {"SetupCfgIsADanglingLink",
     [] {
       std::filesystem::remove("setup.cfg");
       Link("missing.txt", "setup.cfg");
     },
     nullptr, false, true},
    {"SetupCfgIsAFifo", [] { Fifo("setup.cfg"); }, nullptr, false, true},
    {"SetupCfgLinksToADevice", [] { DeviceLink("setup.cfg"); }, nullptr, false, true},
    {"SetupCfgIsAFolder",
     [] {
       std::filesystem::remove("setup.cfg");
       std::filesystem::create_directory("setup.cfg");
     },
     nullptr, false, false},
    {"SetupCfgHasItsLinesBeyondTheReadBound",
     [] { SaveText("setup.cfg", std::string(64 * 1024, ' ') + OLD_LINES); }, nullptr, false, true},
    {"LeftoverNewFile", [] { SaveText("setup.cfg.new", "torn"); }, nullptr, true, true},
    {"NewFileLinksToAFile", [] { Link("target.txt", "setup.cfg.new"); }, nullptr, true, true},
    {"NewFileIsADanglingLink", [] { Link("missing.txt", "setup.cfg.new"); }, nullptr, true, true},
    {"NewFileIsAFifo", [] { Fifo("setup.cfg.new"); }, nullptr, true, true},
    {"NewFileLinksToADevice", [] { DeviceLink("setup.cfg.new"); }, nullptr, true, true},
    {"NewFileLinksToAFileAndTheFinalMoveFails", [] { Link("target.txt", "setup.cfg.new"); },
     [] { INJECT_FAULT_AT(kRename, 2, EIO); }, true, false},
    {"NewFileLinkCannotBeReplaced", [] { Link("target.txt", "setup.cfg.new"); },
     [] { INJECT_FAULT_AT(kRename, 1, EACCES); }, true, false},
    {"NewFileAndSpareBothTaken",
     [] {
       Link("target.txt", "setup.cfg.new");
       Link("target.txt", "setup.cfg.tmp");
     },
     nullptr, true, false},
    {"DiskFullOnWrite", [] {}, [] { INJECT_FAULT(kWrite, ENOSPC); }, true, false},
    {"DiskFullOnFlush", [] {}, [] { INJECT_FAULT(kFsync, ENOSPC); }, true, false},
    // Every close fails: the first ones may be of the look at the folder's
    // identity, which only asks for a name.
    {"DiskFullOnClose", [] {}, [] { INJECT_PERSISTENT_FAULT(kClose, ENOSPC); }, true, false},
};

class HostileFolderTest : public InWorkingFolder<::testing::TestWithParam<HostileCase>> {
 protected:
  // Each name in the folder with what it is.
  static std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      entries[entry.path().filename().string()] = Describe(entry.path());
    }
    return entries;
  }
};

TEST_P(HostileFolderTest, NeverBlocksAndWritesOnlyIntoAFileOfItsOwn) {
  const HostileCase& c = GetParam();
  SaveText("setup.cfg", OLD_LINES);
  SaveText("target.txt", OLD_LINES);
  c.plant();
  if (IsSkipped() || HasFatalFailure()) return;
  const std::map<std::string, std::string> before = Folder();

  // A FIFO or device that blocked would hang here until the test's timeout.
  ReadSetupFile();
  EXPECT_EQ(parsedSetup.read, c.readsOldChoice);
  if (c.readsOldChoice) {
    EXPECT_STREQ(parsedSetup.choice.deviceName, "Old");
  }

  ChooseDriverModeAndSound("New \\ HAL", true);
  if (c.fail != nullptr) c.fail();
  if (IsSkipped()) return;
  EXPECT_EQ(WriteSetupFile(), c.written);
#ifndef _WIN32
  host::ClearPosixFaults();
#endif

  std::map<std::string, std::string> expected = before;
  std::map<std::string, std::string> after = Folder();
  if (c.written) {
    expected["setup.cfg"] = "file: " NEW_LINES;
    expected.erase("setup.cfg.new");
  } else if (after.count("setup.cfg.new") == 0) {
    // A refused write may remove its own new file or what was left there.
    expected.erase("setup.cfg.new");
  }
  EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(SetupFile, HostileFolderTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// The installed game: a working folder this player may only read (as the
// substitute denies it, since root writes anywhere) and the player's own
// copy under the local application data.
class PlayerCopyTest : public InWorkingFolder<::testing::Test> {
 protected:
  void SetUp() override {
    InWorkingFolder::SetUp();
    host::SetLocalAppDataDirectory(appData_.path().string());
    folder_ = std::filesystem::current_path();
    copy_ = appData_.path() / "VirtualStore" / folder_.relative_path() / "setup.cfg";
    ChooseDriverModeAndSound("New \\ HAL", true);
  }
  void TearDown() override {
    host::SetReadOnlyDirectory("");
    host::SetLocalAppDataDirectory("");
    InWorkingFolder::TearDown();
  }
  std::string Utf8(const WCHAR* path) const {
    char out[kSetupPathRoom * 4];
    PathToUtf8(path, out, sizeof(out));
    return out;
  }

  const test_support::ScratchFolder appData_{"setup_file_appdata"};
  std::filesystem::path folder_;
  std::filesystem::path copy_;
  SetupWriteReport report_{};
};

TEST_F(PlayerCopyTest, AReadOnlyFolderGetsThePlayersCopyWhichIsReadFirst) {
  SaveText("setup.cfg", OLD_LINES);
  host::SetReadOnlyDirectory(folder_.string());
  ASSERT_TRUE(WriteSetupFile(&report_));
  EXPECT_EQ(report_.outcome, SetupWriteOutcome::kPlayerCopy);
  EXPECT_EQ(Utf8(report_.playerCopy), copy_.string());
  EXPECT_EQ(Utf8(report_.folderFile), (folder_ / "setup.cfg").string());
  EXPECT_EQ(LoadText(copy_.string()), NEW_LINES);
  EXPECT_EQ(LoadText("setup.cfg"), OLD_LINES);
  EXPECT_FALSE(std::filesystem::exists(copy_.string() + ".new"));
  ReadSetupFile();
  EXPECT_STREQ(parsedSetup.choice.deviceName, "New \\ HAL");

  // A second OK replaces the copy, as it would the folder's file.
  ChooseDriverModeAndSound("Newer \\ HAL", false);
  ASSERT_TRUE(WriteSetupFile(&report_));
  ReadSetupFile();
  EXPECT_STREQ(parsedSetup.choice.deviceName, "Newer \\ HAL");
}

TEST_F(PlayerCopyTest, AWritableFolderGetsTheFileAndTheOldCopyGoes) {
  std::filesystem::create_directories(copy_.parent_path());
  SaveText(copy_.string(), OLD_LINES);
  ASSERT_TRUE(WriteSetupFile(&report_));
  EXPECT_EQ(report_.outcome, SetupWriteOutcome::kFolderFile);
  EXPECT_EQ(LoadText("setup.cfg"), NEW_LINES);
  EXPECT_FALSE(std::filesystem::exists(copy_));

  // Anything but a plain file there is not the player's copy of ours: kept.
  SaveText(dir_.path() / "target.txt", OLD_LINES);
  std::filesystem::create_symlink(dir_.path() / "target.txt", copy_);
  ASSERT_TRUE(WriteSetupFile(&report_));
  EXPECT_EQ(report_.outcome, SetupWriteOutcome::kCopyStays);
  EXPECT_TRUE(std::filesystem::is_symlink(copy_));
  EXPECT_EQ(LoadText(dir_.path() / "target.txt"), OLD_LINES);
}

TEST_F(PlayerCopyTest, NothingButAFileAtTheCopysPlaceIsWrittenThrough) {
  SaveText(dir_.path() / "target.txt", OLD_LINES);
  host::SetReadOnlyDirectory(folder_.string());
  const struct {
    const char* name;
    void (*plant)(const std::filesystem::path& copy, const std::filesystem::path& target);
  } cases[] = {
      {"link", [](const std::filesystem::path& copy, const std::filesystem::path& target) {
         std::filesystem::create_symlink(target, copy);
       }},
      {"fifo", [](const std::filesystem::path& copy, const std::filesystem::path&) {
         ASSERT_EQ(mkfifo(copy.c_str(), 0600), 0);
       }},
      {"folder", [](const std::filesystem::path& copy, const std::filesystem::path&) {
         std::filesystem::create_directory(copy);
       }},
      {"link on the way", [](const std::filesystem::path& copy, const std::filesystem::path& target) {
         std::filesystem::remove_all(copy.parent_path());
         std::filesystem::create_directory_symlink(target.parent_path(), copy.parent_path());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(appData_.path() / "VirtualStore");
    std::filesystem::create_directories(copy_.parent_path());
    c.plant(copy_, dir_.path() / "target.txt");
    EXPECT_FALSE(WriteSetupFile(&report_));
    EXPECT_EQ(report_.outcome, SetupWriteOutcome::kCopyPlaceTaken);
    EXPECT_EQ(LoadText(dir_.path() / "target.txt"), OLD_LINES);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "setup.cfg"));
    EXPECT_FALSE(std::filesystem::exists(copy_.string() + ".new"));
    std::filesystem::remove_all(appData_.path() / "VirtualStore");
  }
}

TEST_F(PlayerCopyTest, WhenNeitherPlaceCanBeWrittenBothAreNamed) {
  SaveText("setup.cfg", OLD_LINES);
  host::SetReadOnlyDirectory(folder_.string());
  // The local application data cannot be made: a file holds its name.
  const std::filesystem::path blocked = appData_.path() / "file";
  SaveText(blocked.string(), "x");
  host::SetLocalAppDataDirectory((blocked / "Local").string());
  EXPECT_FALSE(WriteSetupFile(&report_));
  EXPECT_EQ(report_.outcome, SetupWriteOutcome::kNeitherPlace);
  EXPECT_EQ(Utf8(report_.folderFile), (folder_ / "setup.cfg").string());
  EXPECT_EQ(Utf8(report_.playerCopy),
            (blocked / "Local" / "VirtualStore" / folder_.relative_path() / "setup.cfg").string());
  EXPECT_EQ(LoadText("setup.cfg"), OLD_LINES);

  // Something in the folder's way is every player's problem: the message
  // stays the plain one and no copy is made.
  host::SetLocalAppDataDirectory(appData_.path().string());
  std::filesystem::remove("setup.cfg");
  std::filesystem::create_directory("setup.cfg");
  EXPECT_FALSE(WriteSetupFile(&report_));
  EXPECT_EQ(report_.outcome, SetupWriteOutcome::kFailed);
  EXPECT_FALSE(std::filesystem::exists(copy_));
}
// Once the folder's file holds the choice, the old copy goes, and at every
// step a kill or a failure can reach it holds the old choice or the new one:
// the new choice is written into it before it is deleted.
TEST_F(PlayerCopyTest, RemovingTheOldCopyNeverLeavesLessThanAChoice) {
  const struct {
    const char* name;
    host::PosixCall call;
    uint64_t nth;  // counted from the write of the folder's file
    SetupWriteOutcome outcome;
    const char* copy;  // null: removed
  } cases[] = {
      {"the delete fails: the copy holds the new choice", host::PosixCall::kUnlink, 1,
       SetupWriteOutcome::kFolderFile, NEW_LINES},
      {"the copy cannot take the new choice: it keeps the old, and the player is told",
       host::PosixCall::kRename, 2, SetupWriteOutcome::kCopyStays, OLD_LINES},
      {"the copy's new file cannot be written: likewise", host::PosixCall::kWrite, 2,
       SetupWriteOutcome::kCopyStays, OLD_LINES},
      {"nothing fails: the copy is gone", host::PosixCall::kCount, 0, SetupWriteOutcome::kFolderFile, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(copy_.parent_path());
    SaveText(copy_.string(), OLD_LINES);
    host::ClearPosixFaults();
    if (c.call != host::PosixCall::kCount) host::FailPosixCall(c.call, c.nth, EACCES);
    ASSERT_TRUE(WriteSetupFile(&report_));
    host::ClearPosixFaults();
    EXPECT_EQ(report_.outcome, c.outcome);
    EXPECT_EQ(LoadText("setup.cfg"), NEW_LINES);
    if (c.copy == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(copy_));
    } else {
      EXPECT_EQ(LoadText(copy_.string()), c.copy);
    }
    EXPECT_FALSE(std::filesystem::exists(copy_.string() + ".new"));
    // What the game reads is a choice it starts: the new one wherever the
    // copy could be made to hold it.
    ReadSetupFile();
    ASSERT_TRUE(parsedSetup.read);
    EXPECT_STREQ(parsedSetup.choice.deviceName, c.copy != nullptr && std::string(c.copy) == OLD_LINES ? "Old" : "New \\ HAL");
    std::filesystem::remove(copy_);
  }
}

// A denied folder whose copy's path is one character below the limit gets
// its copy; at the limit there is none (as for a share or a drive's root),
// and OK says so, naming the folder's file.
TEST_F(PlayerCopyTest, ADeniedFolderWithoutAPlaceForItsCopy) {
  const size_t fixed = appData_.path().string().size() + std::string("/VirtualStore").size() +
                       folder_.string().size() + std::string("/setup.cfg").size();
  for (const size_t copyLength : {size_t{kSetupPathRoom - 1}, size_t{kSetupPathRoom}}) {
    SCOPED_TRACE(copyLength);
    // Parts of at most 200 characters, each after a separator.
    std::filesystem::path folder = folder_;
    size_t left = copyLength - fixed;
    for (char name = 'a'; left > 0; ++name) {
      const size_t part = std::min<size_t>(left - 1, 200);
      folder /= std::string(part == 0 ? 1 : part, name);
      left -= (part == 0 ? 1 : part) + 1;
    }
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    host::SetReadOnlyDirectory(folder.string());
    const bool fits = copyLength < kSetupPathRoom;
    EXPECT_EQ(WriteSetupFile(&report_), fits);
    EXPECT_EQ(report_.outcome, fits ? SetupWriteOutcome::kPlayerCopy : SetupWriteOutcome::kNoCopyPlace);
    EXPECT_EQ(Utf8(report_.folderFile), (folder / "setup.cfg").string());
    if (fits) {
      EXPECT_EQ(std::strlen(Utf8(report_.playerCopy).c_str()), copyLength);
    }
    std::filesystem::current_path(folder_);
  }
}
#endif

}  // namespace
