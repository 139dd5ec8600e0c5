// The host options of our Linux programs.
#include "platform/dialog/host_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

// Runs the parser on `words` behind a made-up program name, because reading starts at argv[1]. The
// name goes in before the pointers are collected, since an insertion would invalidate them, and
// `words` is a copy that outlives the call.
bool Parse(std::vector<std::string> words, dlghost::HostOptions* options, std::string* error,
           bool acceptScript = true) {
  words.insert(words.begin(), "setup");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return dlghost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), acceptScript, options,
                                   error);
}

TEST(HostOptions, TakesBothSpellingsAndRefusesWhatItDoesNotKnow) {
  dlghost::HostOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--machine", "m.json", "--windows-dir=w", "--script", "-"}, &options, &error));
  EXPECT_EQ(options.machineFile, "m.json");
  EXPECT_EQ(options.windowsDir, "w");
  EXPECT_TRUE(options.script);
  EXPECT_EQ(options.scriptFile, "-");

  const std::vector<std::vector<std::string>> refused = {
      {"--machine"}, {"--machine="}, {"--window-dir", "w"}, {"stray"}, {"--script", "s"}};
  for (size_t i = 0; i < refused.size(); ++i) {
    // Only the last case turns acceptScript off: there i is 4 and 4 + 1 < 5 is false. It shows
    // that --script, accepted above, is an unknown option for a host that takes no scripts.
    EXPECT_FALSE(Parse(refused[i], &options, &error, i + 1 < refused.size())) << i;
    EXPECT_FALSE(error.empty());
  }
}

TEST(HostOptions, TheDefaultFolderIsPerUserAndIsCreatedWhenMissing) {
  ASSERT_EQ(setenv("XDG_DATA_HOME", "/data", 1), 0);
  EXPECT_EQ(dlghost::DefaultWindowsDirectory(), "/data/d3dx-setup");
  // The final 1 makes setenv replace the /data set above. The value has no leading slash, so the
  // answer has to come from HOME.
  ASSERT_EQ(setenv("XDG_DATA_HOME", "relative", 1), 0);
  ASSERT_EQ(setenv("HOME", "/home/player", 1), 0);
  EXPECT_EQ(dlghost::DefaultWindowsDirectory(), "/home/player/.local/share/d3dx-setup");

  const test_support::ScratchFolder scratch("host_options_test");
  const std::string base = (scratch / "windows").string();
  std::string absolute;
  std::string error;
  ASSERT_TRUE(dlghost::PrepareDirectory(base + "/a/b", &absolute, &error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(base + "/a/b"));
  EXPECT_EQ(absolute.front(), '/');
  // A file where the folder should be is an error, not a silent fallback.
  ASSERT_TRUE(dlghost::PrepareDirectory(base, &absolute, &error));
  std::FILE* file = std::fopen((base + "/file").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The name is already taken by a regular file, so no directory can be made there.
  EXPECT_FALSE(dlghost::PrepareDirectory(base + "/file", &absolute, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
