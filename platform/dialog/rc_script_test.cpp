// The build-time reader of resource scripts: what it takes from a script,
// and that it refuses, with the line, whatever it would otherwise misread.
#include "platform/dialog/rc_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The input packs layouts that are easy to misread into one script: a block comment that ends on
// the line where the dialog starts, and a control statement that runs on to a second line.
TEST(ResourceScript, ReadsDialogsControlsAndBitmapsAsExpressions) {
  const std::string text =
      "// comment\n"
      "#include <windows.h>\n"
      "#include \"ids.h\"\n"
      "/* a\n block */ DLG DIALOGEX 0, 0, 256, 255\n"
      "STYLE DS_SETFONT | WS_POPUP\n"
      "CAPTION \"Say \"\"hi\"\"\"\n"
      "FONT 8, \"MS Sans Serif\", 0, 0, 0x1\n"
      "BEGIN\n"
      "  CONTROL \"\", IDC_LIST, \"ComboBox\", CBS_DROPDOWN | (WS_TABSTOP), 15, 20, 226, 100,\n"
      "          WS_EX_LEFTSCROLLBAR\n"
      "  CONTROL LOGO, -1, \"Static\", SS_BITMAP, 35, 165, 53, 49\n"
      "END\n"
      "LOGO BITMAP \"logo.bmp\"\n";
  rc::Script script;
  std::string error;
  ASSERT_TRUE(rc::ParseScript(text, &script, &error)) << error;
  // Only the quoted include is kept; windows.h is accepted but leaves no entry.
  ASSERT_EQ(script.includes, std::vector<std::string>{"ids.h"});
  ASSERT_EQ(script.dialogs.size(), 1u);
  const rc::Dialog& dialog = script.dialogs[0];
  EXPECT_EQ(dialog.id, "DLG");
  EXPECT_EQ(dialog.height, "255");
  EXPECT_EQ(dialog.style, "DS_SETFONT | WS_POPUP");
  // Inside a script string a doubled quote stands for one quote character, so the caption holds
  // two quotes, not four.
  EXPECT_EQ(dialog.caption, "Say \"hi\"");
  EXPECT_EQ(dialog.fontPointSize, "8");
  EXPECT_EQ(dialog.fontName, "MS Sans Serif");
  ASSERT_EQ(dialog.controls.size(), 2u);
  EXPECT_EQ(dialog.controls[0].style, "CBS_DROPDOWN | (WS_TABSTOP)");
  EXPECT_EQ(dialog.controls[0].exStyle, "WS_EX_LEFTSCROLLBAR");
  EXPECT_EQ(dialog.controls[0].className, "ComboBox");
  // LOGO stands without quotes in the script, so it is a resource's expression and not a text to
  // show.
  EXPECT_FALSE(dialog.controls[1].textIsString);
  EXPECT_EQ(dialog.controls[1].text, "LOGO");
  EXPECT_EQ(dialog.controls[1].id, "-1");
  EXPECT_EQ(dialog.controls[1].exStyle, "0");
  ASSERT_EQ(script.bitmaps.size(), 1u);
  EXPECT_EQ(script.bitmaps[0].file, "logo.bmp");

  // The third argument needs one entry per bitmap of the script. The two bytes of "BM" are 0x42
  // and 0x4d, which the generated array must list.
  const std::string source = rc::GenerateSource(script, "test.rc", {"BM"});
  EXPECT_NE(source.find("#include \"ids.h\""), std::string::npos);
  EXPECT_NE(source.find("\"Say \\\"hi\\\"\""), std::string::npos);
  EXPECT_NE(source.find("0x42, 0x4d,"), std::string::npos);
}

TEST(ResourceScript, ReadsStringTablesInUtf8) {
  const std::string text =
      "#pragma code_page(65001)\n"
      "STRINGTABLE LANGUAGE LANG_GERMAN, SUBLANG_NEUTRAL\n"
      "BEGIN\n"
      "  BASE + 1, \"Abbrechen\"\n"
      "  17 \"Audioger\xC3\xA4t\"\n"
      "END\n"
      "STRINGTABLE { 32, \"\xD0\x9E\xD0\x9A\" }\n";
  rc::Script script;
  std::string error;
  ASSERT_TRUE(rc::ParseScript(text, &script, &error)) << error;
  ASSERT_EQ(script.strings.size(), 3u);
  // The expression survives whole, spaces included, and is resolved only when the generated source
  // is compiled.
  EXPECT_EQ(script.strings[0].id, "BASE + 1");
  EXPECT_EQ(script.strings[1].text, "Audioger\xC3\xA4t");
  EXPECT_EQ(script.strings[2].id, "32");
  const std::string source = rc::GenerateSource(script, "test.rc", {});
  EXPECT_NE(source.find("{static_cast<int>(BASE + 1), \"Abbrechen\"},"), std::string::npos);
  // Bytes outside ASCII come out as octal escapes: 0xD0 is 320, 0x9E is 236 and 0x9A is 232. An
  // octal escape ends after three digits, whereas a hex one would swallow hex digits that follow
  // it.
  EXPECT_NE(source.find("\"\\320\\236\\320\\232\""), std::string::npos);
  // Two from the first table and one from the second: both tables end up in a single array.
  EXPECT_NE(source.find("kStrings, 3};"), std::string::npos);
}

TEST(ResourceScript, RefusesWhatItDoesNotReadWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"#define X 1\n", "line 1: only #include"},
      {"#include <stdio.h>\n", "line 1: only #include \"file\""},
      {"A DIALOGEX 0,0,1,1\nBEGIN\n LTEXT \"x\", -1, 0, 0, 1, 1\nEND\n", "line 3: 'LTEXT'"},
      {"A DIALOGEX 0,0,1,1\nBEGIN\nCONTROL \"x\",1,\"Button\",NOT WS_VISIBLE,0,0,1,1\nEND\n", "line 3: NOT"},
      {"A DIALOGEX 0,0,1,1\nMENU M\nBEGIN\nEND\n", "line 2: 'MENU'"},
      {"A DIALOGEX 0,0,1,1\nCAPTION \"open\nBEGIN\nEND\n", "line 2: string without its end"},
      {"A DIALOGEX 0,0,1,1\nBEGIN\nCONTROL \"x\",1,\"Button\",0,0,0,1\nEND\n", "line 4: ','"},
      {"A DIALOGEX 0,0,1,1\nBEGIN\n", "line 3: END expected"},
      {"A MENU\n", "line 1: unsupported resource type 'MENU'"},
      {"#pragma code_page(1252)\n", "line 1: only #pragma code_page(65001)"},
      {"STRINGTABLE\nBEGIN\n 1, 2\nEND\n", "line 3: the string table's text must be a string"},
      {"STRINGTABLE\nBEGIN\n 1, \"x\"\n", "line 4: END expected"},
  };
  for (const Case& c : cases) {
    rc::Script script;
    std::string error;
    EXPECT_FALSE(rc::ParseScript(c.text, &script, &error)) << c.text;
    // rfind from position 0 matches only at the start, so a case pins the line and the opening
    // words and leaves the rest of the message free.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
  }
}

}  // namespace
