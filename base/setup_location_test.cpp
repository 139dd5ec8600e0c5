#include "base/setup_location.h"

#include <gtest/gtest.h>

#include <filesystem>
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
std::vector<std::wstring> WindowsPlaces(const WCHAR* folder) {
  SetupPlaces places{};
  ListSetupPlaces(folder, nullptr, &places);
  std::vector<std::wstring> paths;
  for (int i = 0; i < places.count; ++i) paths.push_back(places.path[i]);
  return paths;
}

// The drive is left out, as Windows' virtualization leaves it out; a share
// is never redirected, so it has no copy.
TEST(SetupLocationWindows, ThePlayersCopyIsTheFoldersPathBelowVirtualStore) {
  WCHAR appData[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
  const std::wstring store = std::wstring(appData) + L"\\VirtualStore\\";
  const struct {
    const WCHAR* folder;
    std::vector<std::wstring> places;
  } cases[] = {
      {L"C:\\Program Files (x86)\\\u30b2\u30fc\u30e0",
       {store + L"Program Files (x86)\\\u30b2\u30fc\u30e0\\setup.cfg",
        L"C:\\Program Files (x86)\\\u30b2\u30fc\u30e0\\setup.cfg"}},
      {L"d:/Games//Spiel/", {store + L"Games\\Spiel\\setup.cfg", L"d:/Games//Spiel/setup.cfg"}},
      {L"\\\\?\\C:\\Games", {store + L"Games\\setup.cfg", L"\\\\?\\C:\\Games\\setup.cfg"}},
      {L"\\\\server\\share\\Games", {L"\\\\server\\share\\Games\\setup.cfg"}},
      {L"C:Games", {L"C:Games\\setup.cfg"}},
      {L"C:\\Games\\..\\Windows", {L"C:\\Games\\..\\Windows\\setup.cfg"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsPlaces(c.folder), c.places);
  }
}
#else
std::wstring Wide(const std::string& utf8) {
  WCHAR out[kSetupPathRoom];
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out, kSetupPathRoom);
  return length > 0 ? std::wstring(out) : std::wstring(L"<not UTF-8>");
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
    std::vector<std::string> paths;
    for (int i = 0; i < places.count; ++i) {
      const char* kinds[] = {"copy ", "folder ", "beside "};
      paths.push_back(kinds[static_cast<int>(places.place[i])] + Utf8(places.path[i]));
    }
    return paths;
  }

  const test_support::ScratchFolder scratch_{"setup_location"};
  const std::string appData_ = (scratch_ / "Local").string();
};

TEST_F(SetupLocation, PlacesInReadingOrder) {
  const std::string store = "copy " + appData_ + "/VirtualStore";
  struct Case {
    const char* folder;
    const char* executable;
    std::vector<std::string> places;
  } cases[] = {
      {"/games/Spiel", nullptr, {store + "/games/Spiel/setup.cfg", "folder /games/Spiel/setup.cfg"}},
      // Doubled and closing separators are one; the root's own copy.
      {"/games//Spiel/", nullptr, {store + "/games/Spiel/setup.cfg", "folder /games//Spiel/setup.cfg"}},
      {"/", nullptr, {store + "/setup.cfg", "folder /setup.cfg"}},
      // Characters outside any Western code page.
      {"/ゲーム/遊び", nullptr, {store + "/ゲーム/遊び/setup.cfg", "folder /ゲーム/遊び/setup.cfg"}},
      // A copy that could land outside VirtualStore, or a relative folder:
      // no copy at all.
      {"/games/../../etc", nullptr, {"folder /games/../../etc/setup.cfg"}},
      {"/games/./x", nullptr, {"folder /games/./x/setup.cfg"}},
      {"games", nullptr, {"folder games/setup.cfg"}},
      // The executable's folder only when it is another one.
      {"/games/Spiel", "/games/Spiel/", {store + "/games/Spiel/setup.cfg", "folder /games/Spiel/setup.cfg"}},
      {"/home/p", "/games/Spiel",
       {store + "/home/p/setup.cfg", "folder /home/p/setup.cfg", "beside /games/Spiel/setup.cfg"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Places(c.folder, c.executable), c.places) << c.folder;
  }
  // A path that does not fit is left out, never cut.
  const std::string longFolder = "/" + std::string(kSetupPathRoom - 20, 'x');
  EXPECT_EQ(Places(longFolder), std::vector<std::string>{"folder " + longFolder + "/setup.cfg"});
  host::SetLocalAppDataDirectory("");
  EXPECT_EQ(Places("/games/Spiel"), std::vector<std::string>{"folder /games/Spiel/setup.cfg"});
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
  ASSERT_EQ(places.count, 3);
  const std::filesystem::path copy = Utf8(places.path[0]);
  EXPECT_EQ(FirstPresentPlace(places), -1);
  ASSERT_TRUE(test_support::WriteFileText(beside / "setup.cfg", "x"));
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
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNotAFile);
  std::filesystem::remove(copy);
  std::filesystem::create_symlink(beside / "setup.cfg", copy);
  EXPECT_EQ(InspectPlace(places.path[0]), PlaceHolds::kNotAFile);
  std::filesystem::remove(copy);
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

TEST_F(SetupLocation, Utf8FormIsCutAtACharacter) {
  char out[8];
  PathToUtf8(L"/ゲーム", out, sizeof(out));
  EXPECT_STREQ(out, "/ゲー");
  PathToUtf8(L"/ab", out, sizeof(out));
  EXPECT_STREQ(out, "/ab");
}

#endif

}  // namespace
