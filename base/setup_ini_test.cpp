// setup.ini: what the dialog takes from a team's file, what it refuses with
// which line, and the lookup by language that falls back to [Setup].
#include "base/setup_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using setup_ini::SetupIni;

// The range is passed by pointers, so a NUL inside the text reaches the parser instead of ending
// it. Callers often pass a temporary string that is gone when their statement ends, so the parsed
// result must not point into the text.
SetupIni Parse(const std::string& text) { return SetupIni::Parse(text.data(), text.data() + text.size()); }

std::string Value(const SetupIni& ini, const char* key, const char* language = "") {
  const std::string* value = ini.Find(key, language);
  return value == nullptr ? "<none>" : *value;
}

std::vector<int> RefusedLines(const SetupIni& ini) {
  std::vector<int> lines;
  for (const auto& refusal : ini.Refusals()) lines.push_back(refusal.line);
  return lines;
}

TEST(SetupIni, ReadsTheExampleInEachLineEndAndWithOrWithoutByteOrderMark) {
  // The body has no line end after LOGO, so the last line must count when the input simply stops.
  // It also mixes the case of keys, puts blanks around an equals sign and a semicolon inside a
  // value.
  const std::string body =
      "; the game's own setup\n"
      "[Setup]\n"
      "Title=Starfall Setup\n"
      "Credit1=Starfall\n"
      "Credit2 = Nebula Works \n"
      "Credit3=with thanks; to our testers\n"
      "credit4=\"  (c) 2026  \"\n"
      "LOGO=starfall.bmp";
  // Each \n gains a \r before it; a parser that left the \r in the line would fail the exact
  // comparisons below.
  std::string crlf;
  for (char c : body) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  for (const std::string& text : {body, crlf, "\xEF\xBB\xBF" + body}) {
    const SetupIni ini = Parse(text);
    // The text after << is evaluated only when the expectation fails, that is when there is a
    // first refusal to index.
    EXPECT_TRUE(ini.Refusals().empty()) << ini.Refusals()[0].line << ": " << ini.Refusals()[0].reason;
    EXPECT_EQ(Value(ini, "Title"), "Starfall Setup");
    EXPECT_EQ(Value(ini, "Credit1"), "Starfall");
    EXPECT_EQ(Value(ini, "Credit2"), "Nebula Works");
    EXPECT_EQ(Value(ini, "Credit3"), "with thanks; to our testers");
    // Quotes keep the blanks at both ends and are themselves dropped, whereas the unquoted Credit2
    // is trimmed.
    EXPECT_EQ(Value(ini, "Credit4"), "  (c) 2026  ");
    EXPECT_EQ(Value(ini, "Logo"), "starfall.bmp");
    EXPECT_EQ(Value(ini, "Language"), "<none>");
  }
}

TEST(SetupIni, AnEmptyOrCommentOnlyFileSetsAndRefusesNothing) {
  for (const std::string text : {"", "\xEF\xBB\xBF", "; nothing\r\n\r\n   ; more\n"}) {
    const SetupIni ini = Parse(text);
    EXPECT_TRUE(ini.Refusals().empty());
    EXPECT_TRUE(ini.Sections().empty());
    EXPECT_EQ(Value(ini, "Title"), "<none>");
  }
}

TEST(SetupIni, ALanguageSectionStandsBeforeSetupKeyByKeyAndRegionsFallBackToTheirLanguage) {
  const SetupIni ini = Parse(
      "[Setup]\nLanguage=DE\nTitle=Starfall Setup\nCredit1=Starfall\n"
      "[Setup.de] ; German\nTitle=Starfall Einrichtung\n"
      "[Setup.pt]\nTitle=Configuração\nCredit1=Starfall PT\n"
      "[setup.PT_br]\nTitle=Configuração do Brasil\n"
      "[Setup.ja]\nTitle=スターフォール設定\n");
  EXPECT_TRUE(ini.Refusals().empty());
  // The file says DE; the tag is handed out in its usual case.
  EXPECT_EQ(ini.Language(), "de");
  EXPECT_EQ(Value(ini, "Title", "de"), "Starfall Einrichtung");
  EXPECT_EQ(Value(ini, "Credit1", "de"), "Starfall");
  EXPECT_EQ(Value(ini, "title", "pt-BR"), "Configuração do Brasil");
  // [setup.PT_br] has only a Title, so the lookup goes on to [Setup.pt] and finds "Starfall PT"
  // before it would reach "Starfall" in [Setup].
  EXPECT_EQ(Value(ini, "Credit1", "pt-br"), "Starfall PT");
  // pt-PT has no section at all and still gets the values of pt.
  EXPECT_EQ(Value(ini, "Credit1", "pt-PT"), "Starfall PT");
  EXPECT_EQ(Value(ini, "Title", "ja"), "スターフォール設定");
  EXPECT_EQ(Value(ini, "Title", "fr"), "Starfall Setup");
  EXPECT_EQ(Value(ini, "Title", ""), "Starfall Setup");
  EXPECT_EQ(Value(ini, "Credit2", "de"), "<none>");
  // An ASSERT, because the next line indexes the fourth section. Sections stand in file order,
  // [Setup] being number 0.
  ASSERT_EQ(ini.Sections().size(), 5u);
  EXPECT_EQ(ini.Sections()[3].language, "pt-BR");
}

// The first part has two or three letters and becomes lower case. A second part of two letters
// becomes upper case, one of four gets a capital, and three digits stay as they are; an underscore
// becomes a hyphen.
TEST(SetupIni, LanguageTagsTakeTheirUsualCase) {
  struct Case {
    const char* text;
    const char* tag;  // null: refused
  } cases[] = {
      {"de", "de"},       {"JA", "ja"},        {"pt-br", "pt-BR"}, {"pt_BR", "pt-BR"},
      {"es-419", "es-419"}, {"zh-HANT", "zh-Hant"}, {"fil", "fil"},
      {"", nullptr},      {"d", nullptr},      {"deut", nullptr},  {"de-", nullptr},
      {"de-B", nullptr},  {"de-12", nullptr},  {"de-AT-x", nullptr}, {"d3", nullptr},
      {"../de", nullptr}, {"de ", nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows that a refused tag leaves the caller's string untouched.
    std::string tag = "unchanged";
    EXPECT_EQ(setup_ini::NormaliseLanguageTag(c.text, &tag), c.tag != nullptr) << c.text;
    EXPECT_EQ(tag, c.tag != nullptr ? c.tag : "unchanged") << c.text;
  }
}

// Each bad line is refused with its number; the lines around it still count.
TEST(SetupIni, RefusesBadLinesOneByOneAndKeepsTheRest) {
  const std::string longText(256, 'x');
  const std::string longest(255, 'x');
  struct Case {
    const char* what;
    std::string line;
    const char* reasonPart;
    // Three good lines precede the bad one, hence 4. Only a case whose fault is in its second line
    // needs 5.
    int refusedLine = 4;
  } cases[] = {
      {"unknown key", "Titel=Starfall", "unknown key Titel"},
      {"unknown key not echoed", "T\xC3\xADtulo=x", "unknown key"},
      {"no equals", "Starfall", "no key=value"},
      {"repeated key", "Credit2=again", "Credit2 repeated (line 3"},
      {"too long", "Credit1=" + longText, "longer than 255"},
      {"bad UTF-8", "Credit1=\xC3(", "not valid UTF-8"},
      {"overlong UTF-8", "Credit1=\xC0\xAF", "not valid UTF-8"},
      {"surrogate", "Credit1=\xED\xA0\x80", "not valid UTF-8"},
      {"cut sequence", "Credit1=ab\xE3\x81", "not valid UTF-8"},
      {"control", "Credit1=a\x1b[31m", "control character"},
      {"tab inside", "Credit1=a\tb", "control character"},
      {"stray CR", "Credit1=a\rb", "control character"},
      {"C1 control", "Credit1=a\xC2\x85", "control character"},
      {"Language in a language section", "[Setup.de]\nLanguage=de", "belongs in [Setup]", 5},
      {"bad Language", "Language=german", "Language is no tag"},
      {"unknown section", "[Options]\nTitle=skipped", "unknown section"},
      {"bad section tag", "[Setup.german]\nTitle=skipped", "no tag like"},
      {"bad section joint", "[Setup-de]\nTitle=skipped", "no tag like"},
      {"unclosed section", "[Setup.de\nTitle=skipped", "closing ]"},
      {"text after a section", "[Setup.de] x\nTitle=skipped", "text after"},
      {"repeated section", "[setup]\nTitle=skipped", "section repeated (line 1"},
  };
  for (const Case& c : cases) {
    const std::string text = "[Setup]\nTitle=Kept\nCredit2=second\n" + c.line + "\n";
    // The closing section shows that reading resumes after the bad line, even when that line
    // opened a section that is skipped.
    const SetupIni ini = Parse(text + "[Setup.fr]\nCredit3=troisième\n");
    // Exactly one refusal: the Title=skipped below a refused header must not add a second, as a
    // repeated key would.
    ASSERT_EQ(ini.Refusals().size(), 1u) << c.what;
    EXPECT_EQ(ini.Refusals()[0].line, c.refusedLine) << c.what;
    EXPECT_NE(ini.Refusals()[0].reason.find(c.reasonPart), std::string::npos)
        << c.what << ": " << ini.Refusals()[0].reason;
    EXPECT_EQ(Value(ini, "Title"), "Kept") << c.what;
    EXPECT_EQ(Value(ini, "Credit2"), "second") << c.what;
    EXPECT_EQ(Value(ini, "Credit3", "fr"), "troisième") << c.what;
    // A refused value is dropped whole: the Credit1 that is too long is not stored cut to 255
    // characters.
    EXPECT_EQ(Value(ini, "Credit1"), "<none>") << c.what;
  }
  const SetupIni longestKept = Parse("[Setup]\nCredit1=" + longest + "\n");
  EXPECT_TRUE(longestKept.Refusals().empty());
  EXPECT_EQ(Value(longestKept, "Credit1"), longest);
  // 255 characters of three bytes each: the limit counts characters.
  std::string wide;
  // This makes 765 bytes, which a limit counted in bytes would refuse.
  for (int i = 0; i < 255; ++i) wide += "\xE6\x98\x9F";
  EXPECT_TRUE(Parse("[Setup]\nTitle=" + wide).Refusals().empty());
}

TEST(SetupIni, KeysBeforeAnySectionAreRefusedAndAnIgnoredSectionsLinesAreSilent) {
  const SetupIni ini = Parse("Title=outside\n[Other]\nTitle=x\nnonsense\n[Setup]\nTitle=in\n");
  EXPECT_EQ(RefusedLines(ini), (std::vector<int>{1, 2}));
  EXPECT_EQ(Value(ini, "Title"), "in");
}

TEST(SetupIni, AFileThatIsNoTextIsRefusedWholeAndSetsNothing) {
  struct Case {
    const char* what;
    std::string text;
    const char* reasonPart;
  } cases[] = {
      {"too large", "[Setup]\nTitle=x\n" + std::string(setup_ini::kMaxFileBytes, ';'), "64 KiB"},
      {"NUL byte", std::string("[Setup]\nTitle=x\n\0\n", 18), "binary"},
      {"UTF-16 LE", "\xFF\xFE[\0S\0", "UTF-16"},
      {"UTF-16 BE", "\xFE\xFF\0[\0S", "UTF-16"},
  };
  for (const Case& c : cases) {
    const SetupIni ini = Parse(c.text);
    ASSERT_EQ(ini.Refusals().size(), 1u) << c.what;
    // Lines count from 1, so 0 means the file as a whole.
    EXPECT_EQ(ini.Refusals()[0].line, 0) << c.what;
    EXPECT_NE(ini.Refusals()[0].reason.find(c.reasonPart), std::string::npos) << c.what;
    // The good lines ahead of the NUL byte are given up too.
    EXPECT_TRUE(ini.Sections().empty()) << c.what;
  }
  std::string largest = "[Setup]\nTitle=x\n";
  // Padded with semicolons to exactly kMaxFileBytes, the file is still taken, so the limit is
  // inclusive. The padding is one long comment line, to which the 255 character limit does not
  // apply.
  largest.resize(setup_ini::kMaxFileBytes, ';');
  EXPECT_TRUE(Parse(largest).Refusals().empty());
}

// No extension is asked for, so ".logo" passes. Device names are refused in either case and with
// an extension, as Windows reserves them so, and a colon is refused because it names a drive or a
// stream.
TEST(SetupIni, TheLogoIsAFileBesideTheIniAndNothingElse) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"starfall.bmp", true}, {"Logo 2 (final).BMP", true}, {"ロゴ.bmp", true}, {".logo", true},
      {"", false},            {"..", false},                {".", false},       {"../logo.bmp", false},
      {"art/logo.bmp", false}, {"art\\logo.bmp", false},    {"C:logo.bmp", false},
      {"logo.bmp:stream", false}, {"logo.bmp.", false},     {"NUL", false},     {"nul.bmp", false},
      {"COM1.bmp", false},    {"lpt9", false},              {"con .bmp", false}, {"logo?.bmp", false},
      {"\\\\server\\share\\logo.bmp", false},               {"/dev/zero", false},
  };
  for (const Case& c : cases) {
    // Starts as an empty text so that the message below can print it even if the check sets no
    // reason.
    const char* reason = "";
    EXPECT_EQ(setup_ini::IsPlainFileName(c.name, &reason), c.accepted) << c.name << ": " << reason;
    // The same name goes through the parser, so that the key Logo and the direct check cannot
    // drift apart. The empty name becomes "Logo=", which is refused as well.
    const SetupIni ini = Parse(std::string("[Setup]\nLogo=") + c.name + "\n");
    EXPECT_EQ(ini.Find("Logo", "") != nullptr, c.accepted) << c.name;
    EXPECT_EQ(ini.Refusals().size(), c.accepted ? 0u : 1u) << c.name;
  }
}

}  // namespace
