// A game team's setup.ini and logo, as the player and the team meet them:
// the Linux setup program reads the file beside itself (a copy of the built
// program in the test's folder) and shows its title and credit lines; and
// devinfo --branding on the same folder prints what the dialog shows and
// every refusal. Hostile files keep the built-in dialog, which still writes
// the same setup.cfg.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const char kBuiltInTexts[] =
    "caption\tSetup\n"
    "text\twith thanks to all testers\n"
    "text\tmade by the setup team\n"
    "text\tGame Setup\n"
    "text\tfree to ship with the game\n";

const char kBrandedIni[] =
    "\xEF\xBB\xBF; Starfall\r\n"
    "[Setup]\r\n"
    "Title=Starfall Setup\r\n"
    "Credit1=Starfall\r\n"
    "Credit2=Nebula\xE2\x80\x99s Works\r\n"
    "Credit3=with thanks to our testers\r\n"
    "Credit4=\xE6\x98\x9F\xE3\x81\xAE\xE5\xA4\x9C\r\n"
    "Logo=starfall.bmp\r\n";

// The texts script command's lines: the template's order, so the credit
// lines come third, second, first and fourth; in Windows-1252, the host's
// code page, which has no Japanese.
const char kBrandedTexts[] =
    "caption\tStarfall Setup\n"
    "text\twith thanks to our testers\n"
    "text\tNebula\x92s Works\n"
    "text\tStarfall\n"
    "text\t???\n";

// A 2 x 1 picture of 24 bits: file header, info header, one row padded.
std::string Picture(int width = 2) {
  std::string bmp = "BM";
  const auto put32 = [&bmp](uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(value >> (8 * i)));
  };
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
  put32(54 + rowBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(1);
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(0);
  bmp += std::string(rowBytes, '\x7F');
  return bmp;
}

// The player's locale, whatever the tests' environment says.
const std::string kEnglish = "exec env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 ";

using Outcome = test_support::CommandRun;

Outcome Command(const std::string& command) { return test_support::RunCommand(command); }

class BrandingScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game_);
    fs::copy_file(SETUP_PROGRAM, game_ / "setup");
  }

  void Write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(test_support::WriteFileText(game_ / name, bytes));
  }

  // The program beside the files shows its texts, then a choice is made
  // and OK writes setup.cfg; the folder's setup.cfg is moved out of the way
  // and its bytes returned in *setupFile.
  std::string ShowAndChoose(std::string* setupFile) const {
    const fs::path script = scratch_ / "script.txt";
    EXPECT_TRUE(test_support::WriteFileText(script, "texts\nselect driver 2\nselect mode 0\nclick ok\n"));
    const Outcome run = Command("cd '" + game_.string() + "' && " + kEnglish + "./setup --machine '" MACHINES_DIR
                            "/setup_three_adapters.json' --windows-dir '" + (scratch_ / "windows").string() +
                            "' --script '" + script.string() + "' 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    *setupFile = test_support::ReadFileText(game_ / "setup.cfg");
    fs::remove(game_ / "setup.cfg");
    return run.output;
  }

  Outcome Devinfo() const { return Command("exec '" DEVINFO_PROGRAM "' --branding '" + game_.string() + "' 2>&1"); }

  const test_support::ScratchFolder scratch_{"branding_scenario"};
  const fs::path game_ = scratch_ / "game";
};

TEST_F(BrandingScenario, ABrandedFolderShowsTheTeamsTextsAndDevinfoPrintsThem) {
  std::string plain;
  EXPECT_EQ(ShowAndChoose(&plain), kBuiltInTexts);
  ASSERT_FALSE(plain.empty());
  const Outcome none = Devinfo();
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.output.find("No setup.ini in"), std::string::npos) << none.output;
  EXPECT_NE(none.output.find("title:    \"Setup\" (built in)"), std::string::npos) << none.output;

  Write("setup.ini", kBrandedIni);
  Write("starfall.bmp", Picture());
  std::string branded;
  EXPECT_EQ(ShowAndChoose(&branded), kBrandedTexts);
  EXPECT_EQ(branded, plain);
  const Outcome run = Devinfo();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"  title:    \"Starfall Setup\"\n", "  credit 1: \"Starfall\"\n",
                           "  credit 4: \"\xE6\x98\x9F\xE3\x81\xAE\xE5\xA4\x9C\"\n",
                           "  logo:     starfall.bmp, 2 x 1 pixels", "Nothing refused.\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << " in:\n" << run.output;
  }
}

TEST_F(BrandingScenario, RefusedLinesKeepTheBuiltInTextAndDevinfoNamesEachWithItsLine) {
  Write("setup.ini", "[Setup]\nTitle=Starfall Setup\nCredit1=\x1B[2J\nCredit2=ok\nLogo=../starfall.bmp\nTitel=x\n");
  std::string setupFile;
  EXPECT_EQ(ShowAndChoose(&setupFile),
            "caption\tStarfall Setup\ntext\twith thanks to all testers\ntext\tok\ntext\tGame Setup\n"
            "text\tfree to ship with the game\n");
  const Outcome run = Devinfo();
  EXPECT_EQ(run.exitCode, 3) << run.output;
  for (const char* line : {"  credit 1: \"Game Setup\" (built in)\n", "  setup.ini:3: Credit1: a control character",
                           "  setup.ini:5: Logo: a name with a folder", "  setup.ini:6: an unknown key Titel\n",
                           "  logo:     the built-in logo\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << " in:\n" << run.output;
  }
}

// Each hostile setup.ini or logo: the dialog opens with the built-in texts
// (a refused logo keeps the file's title), writes the same setup.cfg as
// without any file, and devinfo names the file and why.
TEST_F(BrandingScenario, HostileFilesKeepTheBuiltInDialogAndAreNamed) {
  std::string plain;
  ShowAndChoose(&plain);
  ASSERT_FALSE(plain.empty());
  const fs::path elsewhere = scratch_ / "elsewhere";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(test_support::WriteFileText(elsewhere / "setup.ini", kBrandedIni));
  ASSERT_TRUE(test_support::WriteFileText(elsewhere / "starfall.bmp", Picture()));
  const std::string logoIni = "[Setup]\nTitle=Logo Refused\nLogo=starfall.bmp\n";
  struct Case {
    const char* what;
    void (*make)(const fs::path& game, const fs::path& elsewhere);
    bool logo;  // a case of the picture: setup.ini names it
    const char* reasonPart;
  } cases[] = {
      {"setup.ini a link", [](const fs::path& g, const fs::path& e) { fs::create_symlink(e / "setup.ini", g / "setup.ini"); },
       false, "setup.ini: a link"},
      {"setup.ini a link to a device", [](const fs::path& g, const fs::path&) { fs::create_symlink("/dev/zero", g / "setup.ini"); },
       false, "setup.ini: a link"},
      {"setup.ini a FIFO", [](const fs::path& g, const fs::path&) { ASSERT_EQ(mkfifo((g / "setup.ini").c_str(), 0644), 0); },
       false, "setup.ini: a device or pipe"},
      {"setup.ini a folder", [](const fs::path& g, const fs::path&) { fs::create_directory(g / "setup.ini"); },
       false, "setup.ini: a folder"},
      {"setup.ini too large",
       [](const fs::path& g, const fs::path&) {
         ASSERT_TRUE(test_support::WriteFileText(g / "setup.ini", "[Setup]\nTitle=x\n" + std::string(70000, ';')));
       },
       false, "setup.ini: larger than 64 KiB"},
      {"setup.ini binary",
       [](const fs::path& g, const fs::path&) {
         ASSERT_TRUE(test_support::WriteFileText(g / "setup.ini", std::string("[Setup]\nTitle=x\n\0\x01", 18)));
       },
       false, "setup.ini: binary"},
      {"logo a link", [](const fs::path& g, const fs::path& e) { fs::create_symlink(e / "starfall.bmp", g / "starfall.bmp"); },
       true, "starfall.bmp: a link"},
      {"logo a FIFO", [](const fs::path& g, const fs::path&) { ASSERT_EQ(mkfifo((g / "starfall.bmp").c_str(), 0644), 0); },
       true, "starfall.bmp: a device or pipe"},
      {"logo missing", [](const fs::path&, const fs::path&) {}, true, "starfall.bmp: no such file"},
      {"logo cut short",
       [](const fs::path& g, const fs::path&) { ASSERT_TRUE(test_support::WriteFileText(g / "starfall.bmp", Picture().substr(0, 40))); },
       true, "starfall.bmp: cut short in its header"},
      {"logo wider than 1024",
       [](const fs::path& g, const fs::path&) { ASSERT_TRUE(test_support::WriteFileText(g / "starfall.bmp", Picture(1025))); },
       true, "starfall.bmp: wider or taller than allowed (1024 x 1024 pixels at most)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"setup.ini", "starfall.bmp"}) fs::remove_all(game_ / name);
    if (c.logo) Write("setup.ini", logoIni);
    c.make(game_, elsewhere);
    std::string setupFile;
    std::string expected = kBuiltInTexts;
    if (c.logo) expected.replace(0, std::string("caption\tSetup").size(), "caption\tLogo Refused");
    EXPECT_EQ(ShowAndChoose(&setupFile), expected);
    EXPECT_EQ(setupFile, plain);
    const Outcome run = Devinfo();
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find(std::string("  ") + c.reasonPart), std::string::npos) << run.output;
    EXPECT_EQ(test_support::ReadFileText(elsewhere / "setup.ini"), kBrandedIni);
  }
}

// Language= has the dialog speak the game's one language whatever the
// player's; a language section's title and credit lines stand before
// [Setup]'s for the dialog's language; a language the dialog lacks gives
// English, with that language's section.
TEST_F(BrandingScenario, LanguageAndLanguageSectionsTakeEffect) {
  struct Case {
    const char* name;
    const char* locale;
    const char* ini;
    const char* texts;  // caption, the driver group's title, the top credit line
  };
  const Case cases[] = {
      {"forced German for an English player", "C.UTF-8", "[Setup]\nLanguage=de\n",
       "caption\tSetup\n1008\tGrafiktreiber\n1011\tGame Setup\n"},
      {"forced Japanese for a Russian player", "ru_RU.UTF-8", "[Setup]\nLanguage=JA\n",
       "caption\t\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\n"
       "1008\t\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4 "
       "\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x90\xE3\x83\xBC\n1011\tGame Setup\n"},
      {"the player's language section before [Setup]", "de_DE.UTF-8",
       "[Setup]\nTitle=Starfall Setup\nCredit1=Starfall\n[Setup.de]\nTitle=Sternenfall einrichten\n"
       "[Setup.fr]\nCredit1=Nuit\n",
       "caption\tSternenfall einrichten\n1008\tGrafiktreiber\n1011\tStarfall\n"},
      {"the forced language's section", "fr_FR.UTF-8",
       "[Setup]\nLanguage=de-AT\nTitle=Starfall Setup\n[Setup.de]\nCredit1=Sternenfall\n"
       "[Setup.fr]\nCredit1=Nuit\n",
       "caption\tStarfall Setup\n1008\tGrafiktreiber\n1011\tSternenfall\n"},
      {"a forced language the dialog lacks", "de_DE.UTF-8", "[Setup]\nLanguage=nl\n[Setup.nl]\nTitle=Instellingen\n",
       "caption\tInstellingen\n1008\tDisplay Driver\n1011\tGame Setup\n"},
      {"a player's language the dialog lacks", "nl_NL.UTF-8", "[Setup.nl]\nTitle=Instellingen\n",
       "caption\tSetup\n1008\tDisplay Driver\n1011\tGame Setup\n"},
  };
  const fs::path script = scratch_ / "script.txt";
  ASSERT_TRUE(test_support::WriteFileText(script, "texts\nlabels\n"));
  for (const Case& c : cases) {
    Write("setup.ini", c.ini);
    const Outcome run = Command("cd '" + game_.string() + "' && exec env -u LC_ALL -u LC_MESSAGES LANG=" +
                                c.locale + " ./setup --machine '" MACHINES_DIR "/setup_three_adapters.json' --windows-dir '" +
                                (scratch_ / "windows").string() + "' --script '" + script.string() + "' 2>&1");
    EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
    std::string kept;
    size_t at = 0;
    while (at < run.output.size()) {
      const size_t end = run.output.find('\n', at);
      const std::string line = run.output.substr(at, end - at);
      if (line.rfind("caption\t", 0) == 0 || line.rfind("1008\t", 0) == 0 || line.rfind("1011\t", 0) == 0) {
        kept += line + "\n";
      }
      at = end == std::string::npos ? run.output.size() : end + 1;
    }
    EXPECT_EQ(kept, c.texts) << c.name;
  }
}

// The release's example is one a team can copy as it is.
TEST_F(BrandingScenario, TheExampleFolderIsRefusedNothing) {
  const Outcome run = Command("exec '" DEVINFO_PROGRAM "' --branding '" BRANDING_SAMPLE "' 2>&1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("  logo:     starfall.bmp, 160 x 96 pixels"), std::string::npos) << run.output;
}

TEST_F(BrandingScenario, DevinfoRefusesWhatIsNoFolder) {
  const Outcome run = Command("exec '" DEVINFO_PROGRAM "' --branding '" + (scratch_ / "none").string() + "' 2>&1");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("is no folder"), std::string::npos) << run.output;
  const Outcome mixed = Command("exec '" DEVINFO_PROGRAM "' --branding --json 2>&1");
  EXPECT_EQ(mixed.exitCode, 2) << mixed.output;
}

}  // namespace
