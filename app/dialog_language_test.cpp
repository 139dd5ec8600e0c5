// Which language the dialog speaks: the game's forced tag before the
// player's interface language, English for anything else.
#include "app/dialog_language.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogLanguage, ForcedTagThenInterfaceLanguageThenEnglish) {
  struct Case {
    const char* forced;
    LANGID ui;
    const char* tag;
  };
  const Case cases[] = {
      {"", MAKELANGID(LANG_GERMAN, 0x02), "de"},  // German (Switzerland)
      {"", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "ja"},
      {"", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "ru"},
      {"", MAKELANGID(LANG_SPANISH, 0x0B), "es"},  // Spanish (Argentina)
      {"", MAKELANGID(LANG_ENGLISH, 0x02), "en"},
      {"", MAKELANGID(LANG_DUTCH, SUBLANG_DEFAULT), "en"},
      {"", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), "en"},
      {"de", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "de"},
      {"PL", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "pl"},
      {"fr-CA", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "fr"},
      {"it_IT", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "it"},
      {"en", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "en"},
      // A game that ships in a language the dialog lacks gets English, not
      // the player's language.
      {"nl", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
      {"d", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
      {"deu", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ChooseDialogLanguage(c.forced, c.ui).tag, c.tag) << "'" << c.forced << "' " << c.ui;
  }
}

}  // namespace
