// Which language's texts the dialog shows: Language= of [Setup] before the
// player's, each key on its own falling back to [Setup] and then to the
// built-in text; setup.ini's refusals become problems of that file.
#include "app/branding.h"

#include <gtest/gtest.h>

#include <string>

#include "app/dialog_language.h"

namespace {

// The parser takes a begin and an end pointer, so the text's length, not a zero character, marks
// its end.
setup_ini::SetupIni Parse(const std::string& text) {
  return setup_ini::SetupIni::Parse(text.data(), text.data() + text.size());
}

// The sections overlap on purpose: German has its own title and logo but no credit, Japanese has
// nothing but Credit2, so each key's fallback shows separately. The text must begin with the eight
// characters "[Setup]\n", which a later test skips.
const char kTwoLanguages[] =
    "[Setup]\nTitle=Starfall Setup\nCredit1=Starfall\nLogo=starfall.bmp\n"
    "[Setup.de]\nTitle=Starfall Einrichtung\nLogo=starfall_de.bmp\n"
    "[Setup.ja]\nCredit2=\xE6\x98\x9F\n";

// The value `key` has for a player of `language`, through the sections the
// dialog reads for it.
std::string Value(const setup_ini::SetupIni& ini, const char* key, const char* language) {
  const std::string* value = ini.Find(key, SetupSectionOrder(language));
  return value == nullptr ? "<none>" : *value;
}

// The headings and keys vary in case and separator, and one heading carries a comment, yet nothing
// may be refused.
TEST(BrandingSections, ALanguageSectionStandsBeforeSetupKeyByKeyAndRegionsFallBackToTheirLanguage) {
  const setup_ini::SetupIni ini = Parse(
      "[Setup]\nLanguage=DE\nTitle=Starfall Setup\nCredit1=Starfall\n"
      "[Setup.de] ; German\nTitle=Starfall Einrichtung\n"
      "[Setup.pt]\nTitle=Configuração\nCredit1=Starfall PT\n"
      "[setup.PT_br]\nTitle=Configuração do Brasil\n"
      "[Setup.ja]\nTitle=スターフォール設定\n");
  EXPECT_TRUE(ini.Refusals().empty());
  EXPECT_EQ(ini.Language(), "de");
  EXPECT_EQ(Value(ini, "Title", "de"), "Starfall Einrichtung");
  EXPECT_EQ(Value(ini, "Credit1", "de"), "Starfall");
  EXPECT_EQ(Value(ini, "title", "pt-BR"), "Configuração do Brasil");
  EXPECT_EQ(Value(ini, "Credit1", "pt-br"), "Starfall PT");
  // For pt-PT the sections are pt-PT, pt-BR, pt and [Setup]. The first does not exist and pt-BR
  // has no Credit1, so the value comes from pt.
  EXPECT_EQ(Value(ini, "Credit1", "pt-PT"), "Starfall PT");
  EXPECT_EQ(Value(ini, "Title", "ja"), "スターフォール設定");
  EXPECT_EQ(Value(ini, "Title", "fr"), "Starfall Setup");
  EXPECT_EQ(Value(ini, "Title", ""), "Starfall Setup");
  // Neither [Setup.de] nor [Setup] has Credit2, so Find gives null and the dialog would keep its
  // built-in text.
  EXPECT_EQ(Value(ini, "Credit2", "de"), "<none>");
  ASSERT_EQ(ini.Sections().size(), 5u);
  // Index 3 is the heading [setup.PT_br], counted in file order; its tag is stored in the usual
  // case with a hyphen.
  EXPECT_EQ(ini.Sections()[3].language, "pt-BR");
}

// The Japanese row mixes sources: title, logo and Credit1 come from [Setup], Credit2 from
// [Setup.ja]. An empty language reads [Setup] alone.
TEST(Branding, ThePlayersLanguageChoosesEachKeyFallingBackToSetup) {
  struct Case {
    const char* language;
    const char* title;
    const char* logo;
    bool hasCredit2;
  } cases[] = {
      {"de", "Starfall Einrichtung", "starfall_de.bmp", false},
      {"de-AT", "Starfall Einrichtung", "starfall_de.bmp", false},
      {"ja", "Starfall Setup", "starfall.bmp", true},
      {"fr", "Starfall Setup", "starfall.bmp", false},
      {"", "Starfall Setup", "starfall.bmp", false},
  };
  const setup_ini::SetupIni ini = Parse(kTwoLanguages);
  for (const Case& c : cases) {
    const branding::Branding shown = branding::FromIni(ini, c.language);
    EXPECT_TRUE(shown.hasTitle) << c.language;
    EXPECT_EQ(shown.title, c.title) << c.language;
    EXPECT_EQ(shown.logoName, c.logo) << c.language;
    EXPECT_TRUE(shown.hasCredit[0] && shown.credits[0] == "Starfall") << c.language;
    EXPECT_EQ(shown.hasCredit[1], c.hasCredit2) << c.language;
    EXPECT_FALSE(shown.hasCredit[2] || shown.hasCredit[3]) << c.language;
    // FromIni takes over the logo's name and leaves hasLogo to Load, which sets it after decoding
    // the picture.
    EXPECT_FALSE(shown.hasLogo) << "no file was read";
    EXPECT_TRUE(shown.problems.empty());
  }
}

// The player is French both times. Without Language= the French title wins; with Language=de the
// German one does. Adding 8 skips the "[Setup]\n" that opens kTwoLanguages, so Language= joins the
// same section instead of opening a second [Setup].
TEST(Branding, LanguageInSetupStandsBeforeThePlayers) {
  const branding::Branding shown = branding::FromIni(Parse(std::string(kTwoLanguages) + "[Setup.fr]\n"
                                                           "Title=Configuration\n"), "fr");
  EXPECT_EQ(shown.title, "Configuration");
  const branding::Branding forced =
      branding::FromIni(Parse(std::string("[Setup]\nLanguage=de\n") + (kTwoLanguages + 8)), "fr");
  EXPECT_EQ(forced.language, "de");
  EXPECT_EQ(forced.title, "Starfall Einrichtung");
}

TEST(Branding, RefusedLinesAreProblemsOfSetupIniWithTheirLines) {
  const branding::Branding shown = branding::FromIni(Parse("[Setup]\nTitle=\x01\nCredit9=x\n"), "");
  EXPECT_FALSE(shown.hasTitle);
  ASSERT_EQ(shown.problems.size(), 2u);
  EXPECT_EQ(shown.problems[0].file, "setup.ini");
  EXPECT_EQ(shown.problems[0].line, 2);
  EXPECT_EQ(shown.problems[1].line, 3);
  EXPECT_EQ(shown.problems[1].reason, "an unknown key Credit9");
}

}  // namespace

namespace {

// Windows controls take a lone ampersand as the mark of a shortcut letter and draw a doubled one
// as one, so three must become six. The UTF-8 bytes around it stay as they are.
TEST(Branding, ControlTextsShowEachAmpersandAsWritten) {
  EXPECT_EQ(branding::AsControlText("music: Ana & the Echoes"), "music: Ana && the Echoes");
  EXPECT_EQ(branding::AsControlText("&&&"), "&&&&&&");
  EXPECT_EQ(branding::AsControlText("\xD0\x9D & \xE6\x98\x9F"), "\xD0\x9D && \xE6\x98\x9F");
  EXPECT_EQ(branding::AsControlText(""), "");
}

}  // namespace
