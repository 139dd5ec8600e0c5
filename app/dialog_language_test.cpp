// Which language the dialog speaks: the game's forced tag before the
// player's interface language, English for anything else; and which of
// setup.ini's sections give its texts.
#include "app/dialog_language.h"

#include <gtest/gtest.h>

#include "platform/language_tag.h"

namespace {

// Most rows with a forced tag pair it with another interface language, so an answer taken from the
// wrong one shows: "PL" on an English system must give pl.
TEST(DialogLanguage, ForcedTagThenInterfaceLanguageThenEnglish) {
  struct Case {
    const char* forced;
    LANGID ui;
    const char* tag;
  };
  // The Chinese rows guard the table's order. 0x7C04 splits into primary language 0x04 and
  // sublanguage 0x1F, one of those listed for zh-Hant, while 0x0004 has sublanguage 0 and falls to
  // zh-Hans. A forced "zh" gives zh-Hans even on a Traditional system, since the interface
  // language is not consulted once a tag is forced.
  const Case cases[] = {
      {"", MAKELANGID(LANG_GERMAN, 0x02), "de"},  // German (Switzerland)
      {"", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "ja"},
      {"", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "ru"},
      {"", MAKELANGID(LANG_SPANISH, 0x0B), "es"},  // Spanish (Argentina)
      {"", MAKELANGID(LANG_ENGLISH, 0x02), "en"},
      {"", MAKELANGID(LANG_DUTCH, SUBLANG_DEFAULT), "en"},
      {"", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), "en"},
      // Chinese by its sublanguage; Portuguese, Korean, Turkish, Ukrainian
      // by the language alone.
      {"", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "zh-Hans"},
      {"", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), "zh-Hans"},
      {"", 0x0004, "zh-Hans"},
      {"", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), "zh-Hant"},
      {"", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), "zh-Hant"},
      {"", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), "zh-Hant"},
      {"", 0x7C04, "zh-Hant"},
      {"", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), "pt-BR"},
      {"", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE), "pt-BR"},
      {"", MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT), "ko"},
      {"", MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT), "tr"},
      {"", MAKELANGID(LANG_UKRAINIAN, SUBLANG_DEFAULT), "uk"},
      {"de", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "de"},
      {"PL", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "pl"},
      {"fr-CA", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "fr"},
      {"it_IT", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "it"},
      {"en", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "en"},
      {"zh-Hant", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "zh-Hant"},
      {"ZH_tw", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "zh-Hant"},
      {"zh-HK", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "zh-Hant"},
      {"zh", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), "zh-Hans"},
      {"zh-Hans", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "zh-Hans"},
      {"zh-SG", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "zh-Hans"},
      {"pt", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "pt-BR"},
      {"pt-PT", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "pt-BR"},
      {"KO-kr", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "ko"},
      {"tr_TR", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "tr"},
      {"uk-UA", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), "uk"},
      // A game that ships in a language the dialog lacks gets English, not
      // the player's language.
      {"nl", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
      {"d", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
      {"deu", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
      {"xx-Hant", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "en"},
  };
  for (const Case& c : cases) {
    // The tags are compared as text, because the expected literal and the table's need not share
    // an address. The row's input is printed so that a failure in the loop can be traced to it.
    EXPECT_STREQ(ChooseDialogLanguage(c.forced, c.ui).tag, c.tag) << "'" << c.forced << "' " << c.ui;
  }
}

// Every language's own tag finds that language, and the Linux locale names
// of its players do too, through the same table.
TEST(DialogLanguage, EachLanguagesTagAndLocalesFindIt) {
  // Every row must fill all three locales: one left out would be a null pointer, from which no
  // string_view may be made.
  struct Case {
    const char* tag;
    const char* locales[3];
  };
  // There is one row for each entry of the dialog's table. The test cannot see an entry added
  // there, so a new language needs its own row here.
  const Case cases[] = {
      {"en", {"en_US.UTF-8", "en_GB", "EN"}},     {"de", {"de_DE.UTF-8", "de_AT", "de-CH"}},
      {"fr", {"fr_FR.UTF-8", "fr_CA", "fr"}},     {"it", {"it_IT.UTF-8", "it_CH", "it"}},
      {"es", {"es_ES.UTF-8", "es_MX", "es-419"}}, {"pl", {"pl_PL.UTF-8", "pl", "PL"}},
      {"ru", {"ru_RU.UTF-8", "ru_UA", "ru"}},     {"ja", {"ja_JP.UTF-8", "ja_JP.eucJP", "ja"}},
      {"zh-Hans", {"zh_CN.UTF-8", "zh_SG", "zh"}}, {"zh-Hant", {"zh_TW.UTF-8", "zh_HK", "zh_MO.UTF-8"}},
      {"ko", {"ko_KR.UTF-8", "ko_KR.eucKR", "ko"}}, {"pt-BR", {"pt_BR.UTF-8", "pt_PT.UTF-8", "pt"}},
      {"tr", {"tr_TR.UTF-8", "tr_CY", "tr"}},     {"uk", {"uk_UA.UTF-8", "uk", "UK_ua"}},
  };
  for (const Case& c : cases) {
    const DialogLanguage* own = FindDialogLanguage(c.tag);
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(own, nullptr) << c.tag;
    EXPECT_STREQ(own->tag, c.tag);
    // Compares addresses: the way by identifier and the way by tag must end at the same table
    // entry, not merely at equal tags.
    EXPECT_EQ(&DialogLanguageForId(LanguageIdFromTag(c.tag)), own) << c.tag;
    for (const char* locale : c.locales) EXPECT_EQ(FindDialogLanguage(locale), own) << locale;
  }
  // Dutch is a language without an entry and "C" a locale that names none. Both give null, where
  // DialogLanguageForId would have answered English, so a caller can tell the two apart.
  EXPECT_EQ(FindDialogLanguage("nl_NL.UTF-8"), nullptr);
  EXPECT_EQ(FindDialogLanguage("C"), nullptr);
}

TEST(DialogLanguage, SectionsFromTheLanguagesOwnToItsLanguageAloneToSetup) {
  struct Case {
    const char* tag;
    std::vector<std::string> order;
  };
  // "zh" shows the order when the tag is already a bare language: its own section comes first,
  // then zh-Hans, and the bare language is not repeated. pt-PT reads pt-BR before pt, because the
  // dialog speaks Brazilian Portuguese for it. "de AT" has a space and is no tag, which leaves
  // [Setup] alone.
  const Case cases[] = {
      {"zh-Hant", {"zh-Hant", "zh", ""}},
      {"zh_TW.UTF-8", {"zh-TW", "zh-Hant", "zh", ""}},
      {"ZH-hk", {"zh-HK", "zh-Hant", "zh", ""}},
      {"zh", {"zh", "zh-Hans", ""}},
      {"zh-Hans", {"zh-Hans", "zh", ""}},
      {"pt-PT", {"pt-PT", "pt-BR", "pt", ""}},
      {"pt_br", {"pt-BR", "pt", ""}},
      {"de-AT", {"de-AT", "de", ""}},
      {"ko", {"ko", ""}},
      // A language the dialog lacks keeps its own sections: a game that
      // ships in it has its title there.
      {"nl-BE", {"nl-BE", "nl", ""}},
      {"", {""}},
      {"de AT", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SetupSectionOrder(c.tag), c.order) << "'" << c.tag << "'";
}

}  // namespace
