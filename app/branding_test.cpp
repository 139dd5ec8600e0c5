// Which language's texts the dialog shows: Language= of [Setup] before the
// player's, each key on its own falling back to [Setup] and then to the
// built-in text; setup.ini's refusals become problems of that file.
#include "app/branding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

setup_ini::SetupIni Parse(const std::string& text) {
  return setup_ini::SetupIni::Parse(text.data(), text.data() + text.size());
}

const char kTwoLanguages[] =
    "[Setup]\nTitle=Starfall Setup\nCredit1=Starfall\nLogo=starfall.bmp\n"
    "[Setup.de]\nTitle=Starfall Einrichtung\nLogo=starfall_de.bmp\n"
    "[Setup.ja]\nCredit2=\xE6\x98\x9F\n";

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
    EXPECT_FALSE(shown.hasLogo) << "no file was read";
    EXPECT_TRUE(shown.problems.empty());
  }
}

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

TEST(Branding, ControlTextsShowEachAmpersandAsWritten) {
  EXPECT_EQ(branding::AsControlText("music: Ana & the Echoes"), "music: Ana && the Echoes");
  EXPECT_EQ(branding::AsControlText("&&&"), "&&&&&&");
  EXPECT_EQ(branding::AsControlText("\xD0\x9D & \xE6\x98\x9F"), "\xD0\x9D && \xE6\x98\x9F");
  EXPECT_EQ(branding::AsControlText(""), "");
}

}  // namespace
