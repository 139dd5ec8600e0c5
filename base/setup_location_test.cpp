#include "base/setup_location.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/host_settings.h"
#endif

namespace {

#ifdef _WIN32
std::vector<std::wstring> WindowsPlaces(const WCHAR* folder, const WCHAR* executable = nullptr) {
  SetupPlaces places{};
  ListSetupPlaces(folder, executable, &places);
  std::vector<std::wstring> paths;
  for (int i = 0; i < places.count; ++i) paths.push_back(places.path[i]);
  return paths;
}

std::wstring LocalAppDataW() {
  WCHAR appData[MAX_PATH];
  EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
  return appData;
}

// On the system volume the drive is left out, as Windows' virtualization
// leaves it out; another volume keeps its letter apart; a share and a
// drive's root have no copy.
TEST(SetupLocationWindows, ThePlayersCopyIsTheFoldersPathBelowVirtualStore) {
  const std::wstring store = LocalAppDataW() + L"\\VirtualStore\\";
  const std::wstring volumes = LocalAppDataW() + L"\\D3DX\\Volumes\\";
  const struct {
    const WCHAR* folder;
    std::vector<std::wstring> places;
  } cases[] = {
      {L"C:\\Program Files (x86)\\No Such \u30b2\u30fc\u30e0",
       {store + L"Program Files (x86)\\No Such \u30b2\u30fc\u30e0\\setup.cfg",
        L"C:\\Program Files (x86)\\No Such \u30b2\u30fc\u30e0\\setup.cfg"}},
      {L"\\\\?\\C:\\No Such Games", {store + L"No Such Games\\setup.cfg", L"\\\\?\\C:\\No Such Games\\setup.cfg"}},
      // Differing only in the drive, or in the first character: two copies.
      {L"d:/NoSuchGames//Spiel/", {volumes + L"D\\NoSuchGames\\Spiel\\setup.cfg", L"d:/NoSuchGames//Spiel/setup.cfg"}},
      {L"D:\\X", {volumes + L"D\\X\\setup.cfg", L"D:\\X\\setup.cfg"}},
      {L"C:\\X", {store + L"X\\setup.cfg", L"C:\\X\\setup.cfg"}},
      {L"C:\\Y", {store + L"Y\\setup.cfg", L"C:\\Y\\setup.cfg"}},
      {L"C:\\", {L"C:\\setup.cfg"}},
      {L"D:\\", {L"D:\\setup.cfg"}},
      {L"\\\\server\\share\\Games", {L"\\\\server\\share\\Games\\setup.cfg"}},
      {L"\\\\?\\UNC\\server\\share\\Games", {L"\\\\?\\UNC\\server\\share\\Games\\setup.cfg"}},
      {L"C:Games", {L"C:Games\\setup.cfg"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsPlaces(c.folder), c.places) << c.folder;
  }
}

// A short name, another case, a trailing dot and a second drive letter for
// one folder all reach that folder's one copy.
TEST(SetupLocationWindows, EverySpellingOfAFolderReachesOneCopy) {
  const test_support::ScratchFolder scratch{"setup_location"};
  const std::filesystem::path game = scratch / "Long Game Folder Name";
  std::filesystem::create_directories(game);
  const std::wstring longName = game.wstring();
  WCHAR identity[kSetupPathRoom];
  ASSERT_TRUE(FolderIdentity(longName.c_str(), identity));
  const std::vector<std::wstring> places = WindowsPlaces(longName.c_str());
  ASSERT_EQ(places.size(), 2u);
  WCHAR shortName[kSetupPathRoom];
  const DWORD shortLength = GetShortPathNameW(longName.c_str(), shortName, kSetupPathRoom);
  ASSERT_GT(shortLength, 0u);
  ASSERT_LT(shortLength, kSetupPathRoom);
  std::wstring otherCase = longName;
  for (WCHAR& c : otherCase) c = static_cast<WCHAR>(std::towupper(c));
  const std::wstring spellings[] = {shortName, otherCase, longName + L".", longName + L"\\"};
  for (const std::wstring& spelling : spellings) {
    EXPECT_EQ(WindowsPlaces(spelling.c_str()).front(), places.front()) << spelling;
    // One folder by identity: the executable's places are not added again.
    EXPECT_EQ(WindowsPlaces(spelling.c_str(), longName.c_str()).size(), 2u) << spelling;
  }
  // A drive letter made for the folder, as SUBST makes one.
  WCHAR letter = 0;
  for (WCHAR candidate = L'Q'; candidate <= L'Y' && letter == 0; ++candidate) {
    const WCHAR device[] = {candidate, L':', L'\0'};
    WCHAR target[MAX_PATH];
    if (QueryDosDeviceW(device, target, MAX_PATH) == 0 && DefineDosDeviceW(0, device, longName.c_str())) {
      letter = candidate;
    }
  }
  ASSERT_NE(letter, 0) << "no drive letter could be made for the folder";
  const WCHAR device[] = {letter, L':', L'\0'};
  const WCHAR root[] = {letter, L':', L'\\', L'\0'};
  EXPECT_EQ(WindowsPlaces(root).front(), places.front());
  DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device, longName.c_str());
}
#else
std::wstring Wide(const std::string& utf8) {
  std::vector<WCHAR> out(utf8.size() + 1);
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), static_cast<int>(out.size()));
  return length > 0 ? std::wstring(out.data()) : std::wstring(L"<not UTF-8>");
}

std::string Utf8(const WCHAR* wide) {
  char out[kSetupPathRoom * 4];
  PathToUtf8(wide, out, sizeof(out));
  return out;
}

class SetupLocation : public ::testing::Test {
 protected:
  SetupLocation() { host::SetLocalAppDataDirectory(appData_); }
  ~SetupLocation() override { host::SetLocalAppDataDirectory(""); }

  std::vector<std::string> Places(const std::string& folder, const char* executable = nullptr) {
    SetupPlaces places{};
    const std::wstring executableFolder = executable != nullptr ? Wide(executable) : L"";
    ListSetupPlaces(Wide(folder).c_str(), executable != nullptr ? executableFolder.c_str() : nullptr,
                    &places);
    return Described(places);
  }
  static std::vector<std::string> Described(const SetupPlaces& places) {
    std::vector<std::string> paths;
    for (int i = 0; i < places.count; ++i) {
      const char* kinds[] = {"copy ", "folder ", "exe-copy ", "beside "};
      paths.push_back(kinds[static_cast<int>(places.place[i])] + Utf8(places.path[i]));
    }
    return paths;
  }

  const test_support::ScratchFolder scratch_{"setup_location"};
  const std::string appData_ = (scratch_ / "Local").string();
};

TEST_F(SetupLocation, PlacesInReadingOrder) {
  const std::string store = appData_ + "/VirtualStore";
  const std::string copy = "copy " + store;
  struct Case {
    const char* folder;
    const char* executable;
    std::vector<std::string> places;
  } cases[] = {
      {"/games/Spiel", nullptr, {copy + "/games/Spiel/setup.cfg", "folder /games/Spiel/setup.cfg"}},
      // Doubled and closing separators are one.
      {"/games//Spiel/", nullptr, {copy + "/games/Spiel/setup.cfg", "folder /games//Spiel/setup.cfg"}},
      // The root is every game's that starts there: no copy of its own.
      {"/", nullptr, {"folder /setup.cfg"}},
      {"//", nullptr, {"folder //setup.cfg"}},
      // Folders that differ only in their first character have their own.
      {"/aX", nullptr, {copy + "/aX/setup.cfg", "folder /aX/setup.cfg"}},
      {"/bX", nullptr, {copy + "/bX/setup.cfg", "folder /bX/setup.cfg"}},
      // Characters outside any Western code page.
      {"/ゲーム/遊び", nullptr, {copy + "/ゲーム/遊び/setup.cfg", "folder /ゲーム/遊び/setup.cfg"}},
      // A copy that could land outside VirtualStore, or a relative folder:
      // no copy at all.
      {"/no/such/../../etc", nullptr, {"folder /no/such/../../etc/setup.cfg"}},
      {"/no/such/./x", nullptr, {"folder /no/such/./x/setup.cfg"}},
      {"games", nullptr, {"folder games/setup.cfg"}},
      // The executable's folder only when it is another one: its copy, then
      // its file.
      {"/games/Spiel", "/games/Spiel/", {copy + "/games/Spiel/setup.cfg", "folder /games/Spiel/setup.cfg"}},
      {"/home/p", "/games/Spiel",
       {copy + "/home/p/setup.cfg", "folder /home/p/setup.cfg", "exe-copy " + store + "/games/Spiel/setup.cfg",
        "beside /games/Spiel/setup.cfg"}},
      {"/", "/games/Spiel",
       {"folder /setup.cfg", "exe-copy " + store + "/games/Spiel/setup.cfg", "beside /games/Spiel/setup.cfg"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Places(c.folder, c.executable), c.places) << c.folder;
  }
  host::SetLocalAppDataDirectory("");
  EXPECT_EQ(Places("/games/Spiel"), std::vector<std::string>{"folder /games/Spiel/setup.cfg"});
}

// A path that does not fit is left out, never cut: a folder whose copy
// would be one character too long, and a program's folder of 1024
// characters or more.
TEST_F(SetupLocation, PathsAtTheirLimit) {
  const std::string prefix = appData_ + "/VirtualStore";
  const size_t copyRoom = kSetupPathRoom - 1 - prefix.size() - std::string("/setup.cfg").size();
  const std::string fits = "/" + std::string(copyRoom - 1, 'x');
  const std::string tooLong = "/" + std::string(copyRoom, 'x');
  EXPECT_EQ(Places(fits), (std::vector<std::string>{"copy " + prefix + fits + "/setup.cfg",
                                                     "folder " + fits + "/setup.cfg"}));
  EXPECT_EQ(Places(tooLong), std::vector<std::string>{"folder " + tooLong + "/setup.cfg"});
  SetupPlaces places{};
  ListSetupPlaces(Wide(tooLong).c_str(), nullptr, &places);
  EXPECT_EQ(places.workingFolderCopy, NoCopy::kTooLong);
  for (const size_t length : {size_t{kSetupPathRoom - 1}, size_t{kSetupPathRoom}, size_t{kSetupPathRoom + 500}}) {
    const std::string executable = "/" + std::string(length - 1, 'e');
    EXPECT_EQ(Places("/games/Spiel", executable.c_str()),
              (std::vector<std::string>{"copy " + prefix + "/games/Spiel/setup.cfg", "folder /games/Spiel/setup.cfg"}))
        << length;
  }
}

// A link to a folder and the folder itself are one folder: one copy, and
// the executable's folder reached both ways is not listed twice.
TEST_F(SetupLocation, ASecondPathToAFolderReachesItsCopy) {
  const std::filesystem::path game = scratch_ / "game";
  const std::filesystem::path alias = scratch_ / "alias";
  std::filesystem::create_directories(game / "sub");
  std::filesystem::create_directory_symlink(game, alias);
  const std::string store = "copy " + appData_ + "/VirtualStore" + game.string() + "/setup.cfg";
  EXPECT_EQ(Places(game.string()), (std::vector<std::string>{store, "folder " + game.string() + "/setup.cfg"}));
  EXPECT_EQ(Places(alias.string()), (std::vector<std::string>{store, "folder " + alias.string() + "/setup.cfg"}));
  EXPECT_EQ(Places((alias / "sub" / "..").string()).front(), store);
  EXPECT_EQ(Places(alias.string(), game.string().c_str()).size(), 2u);
}

// With the working folder gone its own file is still named relative to
// it, and the executable's places follow.
TEST_F(SetupLocation, AWorkingFolderThatCannotBeRead) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path gone = scratch_ / "gone";
  std::filesystem::create_directories(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  SetupPlaces places{};
  ListWorkingFolderPlaces(true, &places);
  std::filesystem::current_path(before);
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(Described(places),
            (std::vector<std::string>{"folder setup.cfg", "exe-copy " + appData_ + "/VirtualStore" + executable + "/setup.cfg",
                                      "beside " + executable + "/setup.cfg"}));
  EXPECT_EQ(places.workingFolderCopy, NoCopy::kNotFullPath);
}

TEST_F(SetupLocation, WorkingAndExecutableFolders) {
  WCHAR folder[kSetupPathRoom];
  ASSERT_TRUE(WorkingFolder(folder));
  EXPECT_EQ(Utf8(folder), std::filesystem::current_path().string());
  ASSERT_TRUE(ExecutableFolder(folder));
  EXPECT_EQ(Utf8(folder), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST_F(SetupLocation, FirstPresentPlaceAndWhatAPlaceHolds) {
  const std::filesystem::path game = scratch_ / "ゲーム";
  const std::filesystem::path beside = scratch_ / "bin";
  std::filesystem::create_directories(game);
  std::filesystem::create_directories(beside);
  SetupPlaces places{};
  ListSetupPlaces(Wide(game.string()).c_str(), Wide(beside.string()).c_str(), &places);
  ASSERT_EQ(places.count, 4);
  const std::filesystem::path copy = Utf8(places.path[0]);
  EXPECT_EQ(FirstPresentPlace(places), -1);
  ASSERT_TRUE(test_support::WriteFileText(beside / "setup.cfg", "x"));
  EXPECT_EQ(FirstPresentPlace(places), 3);
  DWORD made = 0;
  ASSERT_TRUE(MakePlayerCopyFolders(places.path[2], &made)) << made;
  ASSERT_TRUE(test_support::WriteFileText(Utf8(places.path[2]), "x"));
  EXPECT_EQ(FirstPresentPlace(places), 2);
  ASSERT_TRUE(test_support::WriteFileText(game / "setup.cfg", "x"));
  EXPECT_EQ(FirstPresentPlace(places), 1);

  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNothing);
  DWORD error = 0;
  ASSERT_TRUE(MakePlayerCopyFolders(places.path[0], &error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(copy.parent_path()));
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNothing);
  // Even a folder is something there: the reader is to refuse it.
  std::filesystem::create_directory(copy);
  EXPECT_EQ(FirstPresentPlace(places), 0);
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNotAFile);
  std::filesystem::remove(copy);
  ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0);
  EXPECT_EQ(FirstPresentPlace(places), 0);
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNotAFile);
  // Links to a FIFO, to a device, to a file and to nothing: each is there.
  const std::filesystem::path fifo = scratch_ / "fifo";
  std::filesystem::rename(copy, fifo);
  for (const std::filesystem::path& target : {fifo, std::filesystem::path("/dev/null"), beside / "setup.cfg",
                                              scratch_ / "nothing"}) {
    std::filesystem::create_symlink(target, copy);
    EXPECT_EQ(FirstPresentPlace(places), 0) << target;
    EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNotAFile) << target;
    std::filesystem::remove(copy);
  }
  ASSERT_TRUE(test_support::WriteFileText(copy, "x"));
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kPlainFile);
}

TEST_F(SetupLocation, FoldersAreMadeOnlyThroughFolders) {
  const std::filesystem::path elsewhere = scratch_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(appData_);
  std::filesystem::create_directory_symlink(elsewhere, appData_ + "/VirtualStore");
  SetupPlaces places{};
  ListSetupPlaces(L"/games/Spiel", nullptr, &places);
  DWORD error = 0;
  EXPECT_FALSE(MakePlayerCopyFolders(places.path[0], &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  std::filesystem::remove(appData_ + "/VirtualStore");
  ASSERT_TRUE(test_support::WriteFileText(appData_ + "/VirtualStore", "a file"));
  EXPECT_FALSE(MakePlayerCopyFolders(places.path[0], &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DIRECTORY));
}

// "/ゲーム" is 10 bytes: a room of 11 holds it, 8 cuts at a character's
// boundary, 9 and 10 inside the last character.
TEST_F(SetupLocation, Utf8FormIsCutAtACharacter) {
  const struct {
    size_t room;
    const char* expected;
  } cases[] = {{11, "/ゲーム"}, {10, "/ゲー"}, {9, "/ゲー"}, {8, "/ゲー"}, {7, "/ゲ"}, {2, "/"}, {1, ""}};
  for (const auto& c : cases) {
    char out[16];
    std::memset(out, 'z', sizeof(out));
    PathToUtf8(L"/ゲーム", out, c.room);
    EXPECT_STREQ(out, c.expected) << c.room;
    EXPECT_EQ(out[c.room], 'z') << c.room;
  }
}

#endif

}  // namespace
