// The mode table: Modes= lines read or refused, desktop entries against a
// desktop size, a team's table over a list longer than 64 modes, and the
// table in force for a folder's setup.ini.
#include "base/mode_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/setup_ini.h"
#include "base/team_modes.h"
#include "tests/support/scratch_folder.h"

namespace {

// Tables are compared as text, which keeps failures readable; the refresh rate does not show in
// that text, so it is checked apart.
std::vector<std::string> Texts(const ModeTable& table) {
  std::vector<std::string> texts;
  for (int i = 0; i < table.count; ++i) texts.push_back(ModeEntryText(table.entries[i]));
  return texts;
}

// Widths count up from 100, so the entries differ and the last one shows that it was reached:
// entry 64 is 163x100x16.
std::string ManyEntries(int count) {
  std::string value;
  for (int i = 0; i < count; ++i) value += (i == 0 ? "" : ",") + std::to_string(100 + i) + "x100x16";
  return value;
}

TEST(ModeTable, ReadsGoodLines) {
  struct Case {
    std::string value;
    std::vector<std::string> texts;
  };
  // Between them these hold blanks around entries, capital letters, the largest side, and leading
  // zeros, where 0640 is decimal 640 and not an octal number.
  const Case cases[] = {
      {"640x480x16, 1280x720x32,1920x1080x32 ,desktopx32",
       {"640x480x16", "1280x720x32", "1920x1080x32", "desktopx32"}},
      {"\t800X600X8", {"800x600x8"}},
      {"DESKTOPx16,Desktopx24", {"desktopx16", "desktopx24"}},
      {"32768x32768x32", {"32768x32768x32"}},
      {"0640x0480x016", {"640x480x16"}},
      // A repeated entry allows what it allowed once.
      {"640x480x16,640x480x16", {"640x480x16", "640x480x16"}},
  };
  for (const Case& c : cases) {
    ModeTable table{};
    std::string reason;
    ASSERT_TRUE(ParseModeTable(c.value, &table, &reason)) << c.value << ": " << reason;
    EXPECT_EQ(Texts(table), c.texts) << c.value;
    for (int i = 0; i < table.count; ++i) EXPECT_EQ(table.entries[i].refreshRate, 0u);
  }
  // kMaxAllowedModes entries are still accepted; the next test has one more refused.
  ModeTable full{};
  std::string reason;
  ASSERT_TRUE(ParseModeTable(ManyEntries(64), &full, &reason)) << reason;
  EXPECT_EQ(full.count, 64);
  EXPECT_EQ(ModeEntryText(full.entries[63]), "163x100x16");
}

TEST(ModeTable, RefusesBadLinesNamingTheEntryAndKeepsTheTable) {
  struct Case {
    std::string value;
    std::string reason;
  };
  // The reasons show which rule answers: 640x480x16@60 still has three parts and fails on its
  // bits, while 640x480x16x2 has four and fails on its form. 4294967312 is 2^32 + 16, which would
  // pass for 16 if the number wrapped in 32 bits.
  const Case cases[] = {
      {"", "no modes named"},
      {"   ", "no modes named"},
      {"640x480x16,", "entry 2 is empty"},
      {"640x480x16,,800x600x16", "entry 2 is empty"},
      {"640x480", "entry 1 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS"},
      {"640x480x16x2", "entry 1 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS"},
      {"640 x 480 x 16", "entry 1 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS"},
      {"-640x480x16", "entry 1 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS"},
      {"640x480x16@60", "entry 1 has other bits per pixel than 8, 16, 24 or 32"},
      {"desktop", "entry 1 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS"},
      {"desktopx", "entry 1 has other bits per pixel than 8, 16, 24 or 32"},
      {"1280x720x15", "entry 1 has other bits per pixel than 8, 16, 24 or 32"},
      {"1280x720x4294967312", "entry 1 has other bits per pixel than 8, 16, 24 or 32"},
      {"640x480x16,0x480x16", "entry 2 has a zero width or height"},
      {"640x0x32", "entry 1 has a zero width or height"},
      {"32769x480x32", "entry 1 has a side longer than 32768"},
      {"640x99999999999999999999x32", "entry 1 has a side longer than 32768"},
      {ManyEntries(65), "more than 64 modes"},
  };
  for (const Case& c : cases) {
    // Filled before the call, so that a parse which cleared the table, or stored good entries
    // before it met the bad one, would show.
    ModeTable table = BuiltInModeTable();
    std::string reason;
    EXPECT_FALSE(ParseModeTable(c.value, &table, &reason)) << c.value;
    EXPECT_EQ(reason, c.reason) << c.value;
    EXPECT_EQ(Texts(table), Texts(BuiltInModeTable())) << c.value;
  }
}

// The vectors compare in order, so a change of order fails here just as a missing mode does.
TEST(ModeTable, BuiltInTableIsTheSixModes) {
  EXPECT_EQ(Texts(BuiltInModeTable()),
            (std::vector<std::string>{"512x384x16", "512x384x32", "640x480x16", "640x480x32",
                                      "800x600x16", "800x600x32"}));
}

TEST(ModeTable, DesktopEntriesTakeTheDesktopSizeAndAllowNothingWithoutOne) {
  ModeTable table{};
  std::string reason;
  ASSERT_TRUE(ParseModeTable("640x480x16,desktopx32", &table, &reason));
  // Unresolved, the desktop entry holds 0x0 at 32 bits, the very mode asked for here, and must
  // still not match.
  EXPECT_FALSE(TableAllows(table, 0, 0, 32));

  const ModeTable wide = ResolveDesktop(table, 2560, 1440);
  EXPECT_TRUE(TableAllows(wide, 2560, 1440, 32));
  EXPECT_FALSE(TableAllows(wide, 2560, 1440, 16));
  // Width and height may not change places.
  EXPECT_FALSE(TableAllows(wide, 1440, 2560, 32));
  EXPECT_TRUE(TableAllows(wide, 640, 480, 16));
  EXPECT_EQ(ModeEntryText(wide.entries[1]), "2560x1440x32");
  EXPECT_EQ(ModeEntryText(table.entries[1]), "desktopx32");  // the source table is unchanged

  for (const ModeTable& unknown : {ResolveDesktop(table, 0, 1440), ResolveDesktop(table, 2560, 0)}) {
    EXPECT_FALSE(TableAllows(unknown, 2560, 1440, 32));
    EXPECT_FALSE(TableAllows(unknown, 0, 0, 32));
    // One known side is not enough: copying 0 and 1440 into the first table's desktop entry would
    // let this mode through.
    EXPECT_FALSE(TableAllows(unknown, 0, 1440, 32));
    // An entry with a size of its own does not depend on the desktop.
    EXPECT_TRUE(TableAllows(unknown, 640, 480, 16));
  }
}

// A modern driver's sorted list of 120 modes, with the wide ones late: the
// table finds them past index 64 and nothing it does not name.
TEST(ModeTable, AllowsModesPastTheFirst64OfALongList) {
  struct Mode {
    DWORD width, height, bits;
  };
  std::vector<Mode> modes;
  // Sizes run from 320x200 to 1248x664 and none of them is in the table: at width 640 the height
  // is 360.
  for (DWORD i = 0; modes.size() < 117; ++i) modes.push_back({320 + 8 * i, 200 + 4 * i, (i % 2) ? 32u : 16u});
  modes.push_back({1280, 720, 32});
  modes.push_back({1920, 1080, 32});
  modes.push_back({2560, 1440, 32});
  ModeTable table{};
  std::string reason;
  ASSERT_TRUE(ParseModeTable("1280x720x32,1920x1080x32,desktopx32,640x480x16", &table, &reason));
  const ModeTable resolved = ResolveDesktop(table, 2560, 1440);
  std::vector<size_t> allowed;
  for (size_t i = 0; i < modes.size(); ++i) {
    if (TableAllows(resolved, modes[i].width, modes[i].height, modes[i].bits)) allowed.push_back(i);
  }
  // 640x480x16 is in the table but not in the list, so it adds no index.
  EXPECT_EQ(allowed, (std::vector<size_t>{117, 118, 119}));
}

TEST(ModeTable, TheTableInForceForAFolder) {
  test_support::ScratchFolder folder("mode-table");
  const FolderName name = folder.path().native();
  EXPECT_FALSE(LoadModesInForce(name).fromTeam);  // no setup.ini at all

  struct Case {
    std::string file;
    bool fromTeam;
    int line;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> builtIn = Texts(BuiltInModeTable());
  // line is the place of the Modes= line that counts, or 0 when the built-in table is in force. In
  // the last case the length 26 (8 + 17 + 1) keeps the closing zero byte in the string; that byte
  // has the whole file refused, its good Modes= line included.
  const Case cases[] = {
      {"[Setup]\nTitle=Starfall\nModes=1920x1080x32, desktopx32\n", true, 3, {"1920x1080x32", "desktopx32"}},
      {"[Setup]\r\nModes = \"640x480x16\"\r\n", true, 2, {"640x480x16"}},
      {"[Setup]\nTitle=Starfall\n", false, 0, builtIn},
      {"[Setup]\nModes=1920x1080\n", false, 0, builtIn},
      {"[Setup]\nModes=\n", false, 0, builtIn},
      // Only [Setup] names the game's modes.
      {"[Setup.de]\nModes=1920x1080x32\n", false, 0, builtIn},
      // The first line counts, as for every key.
      {"[Setup]\nModes=1280x720x32\nModes=640x480x16\n", true, 2, {"1280x720x32"}},
      {std::string("[Setup]\nModes=640x480x16\n\0", 26), false, 0, builtIn},
  };
  for (const Case& c : cases) {
    // The file is overwritten for each case, so the load has to come after the write and read it
    // anew.
    ASSERT_TRUE(test_support::WriteFileText(folder / "setup.ini", c.file));
    const ModesInForce modes = LoadModesInForce(name);
    EXPECT_EQ(modes.fromTeam, c.fromTeam) << c.file;
    EXPECT_EQ(modes.line, c.line) << c.file;
    EXPECT_EQ(Texts(modes.table), c.texts) << c.file;
  }
}

TEST(ModeTable, RefusedModesLinesAreNumberedAmongTheFilesRefusals) {
  const std::string text =
      "[Setup]\n"
      "Modes=640x480x16,1920x1080\n"
      "[Setup.de]\n"
      "Modes=640x480x16\n";
  const setup_ini::SetupIni ini = setup_ini::SetupIni::Parse(text.data(), text.data() + text.size());
  // Stops the test on any other count, since the lines below index both refusals.
  ASSERT_EQ(ini.Refusals().size(), 2u);
  EXPECT_EQ(ini.Refusals()[0].line, 2);
  EXPECT_EQ(ini.Refusals()[0].reason,
            "Modes: entry 2 is no WIDTHxHEIGHTxBITS like 640x480x16, nor desktopxBITS; the built-in modes stay");
  // The value itself is good; its place in a language section is what is refused.
  EXPECT_EQ(ini.Refusals()[1].line, 4);
  EXPECT_EQ(ini.Refusals()[1].reason, "Modes belongs in [Setup]");
  // Neither line left an entry, so the built-in modes apply.
  EXPECT_FALSE(ModesOf(ini).fromTeam);
}

}  // namespace
