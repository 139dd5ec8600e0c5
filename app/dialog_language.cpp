/*
 * Finds the dialog's language from a Windows language identifier or a tag, and the setup.ini
 * sections to read for a tag. A tag is first made into an identifier, so SpokenLanguage and its
 * ordered table decide both cases. It gives null where no entry fits; DialogLanguageForId and
 * ChooseDialogLanguage turn that into English. The results refer to entries of the constant table,
 * so they stay valid and can be compared by address.
 */
#include "app/dialog_language.h"

#include <cstddef>

#include "app/resource.h"
#include "platform/language_tag.h"

namespace {

// The sublanguages a language's entry is for; none listed: every one the
// entries before it leave.
constexpr size_t kMaxSublanguages = 4;

struct Entry {
  DialogLanguage language;
  WORD sublanguages[kMaxSublanguages];
  size_t sublanguageCount;
};

// Traditional Chinese stands before Simplified, which takes every other
// Chinese.
const Entry kLanguages[] = {
    {{"en", LANG_ENGLISH, 0}, {}, 0},
    {{"de", LANG_GERMAN, IDS_GERMAN}, {}, 0},
    {{"fr", LANG_FRENCH, IDS_FRENCH}, {}, 0},
    {{"it", LANG_ITALIAN, IDS_ITALIAN}, {}, 0},
    {{"es", LANG_SPANISH, IDS_SPANISH}, {}, 0},
    {{"pl", LANG_POLISH, IDS_POLISH}, {}, 0},
    {{"ru", LANG_RUSSIAN, IDS_RUSSIAN}, {}, 0},
    {{"ja", LANG_JAPANESE, IDS_JAPANESE}, {}, 0},
    {{"zh-Hant", LANG_CHINESE, IDS_CHINESE_TRADITIONAL},
     {SUBLANG_CHINESE_TRADITIONAL, SUBLANG_CHINESE_HONGKONG, SUBLANG_CHINESE_MACAU, kSublanguageChineseHant},
     4},
    {{"zh-Hans", LANG_CHINESE, IDS_CHINESE_SIMPLIFIED}, {}, 0},
    {{"ko", LANG_KOREAN, IDS_KOREAN}, {}, 0},
    {{"pt-BR", LANG_PORTUGUESE, IDS_PORTUGUESE_BRAZILIAN}, {}, 0},
    {{"tr", LANG_TURKISH, IDS_TURKISH}, {}, 0},
    {{"uk", LANG_UKRAINIAN, IDS_UKRAINIAN}, {}, 0},
};

// The first fitting entry wins, and an entry whose sublanguages do not fit lets the search go on.
// Identifier 0x0004 is Chinese with sublanguage 0: it fails the four of zh-Hant and reaches
// zh-Hans.
const DialogLanguage* SpokenLanguage(LANGID id) {
  for (const Entry& entry : kLanguages) {
    if (entry.language.primaryLanguage != PRIMARYLANGID(id)) continue;
    bool speaks = entry.sublanguageCount == 0;
    for (size_t i = 0; i < entry.sublanguageCount; ++i) speaks = speaks || entry.sublanguages[i] == SUBLANGID(id);
    if (speaks) return &entry.language;
  }
  return nullptr;
}

}  // namespace

// English must stay the first entry of the table.
const DialogLanguage& EnglishDialogLanguage() { return kLanguages[0].language; }

const DialogLanguage& DialogLanguageForId(LANGID language) {
  const DialogLanguage* spoken = SpokenLanguage(language);
  return spoken != nullptr ? *spoken : EnglishDialogLanguage();
}

const DialogLanguage* FindDialogLanguage(std::string_view tag) {
  return SpokenLanguage(LanguageIdFromTag(tag));
}

const DialogLanguage& ChooseDialogLanguage(std::string_view forcedTag, LANGID uiLanguage) {
  if (!forcedTag.empty()) {
    const DialogLanguage* forced = FindDialogLanguage(forcedTag);
    return forced != nullptr ? *forced : EnglishDialogLanguage();
  }
  return DialogLanguageForId(uiLanguage);
}

// Names are added from the most to the least specific, and `add` drops repeats. "zh_TW.UTF-8"
// gives zh-TW, zh-Hant, zh and ""; for "de" the three candidates are the same, leaving de and "".
std::vector<std::string> SetupSectionOrder(std::string_view tag) {
  std::vector<std::string> order;
  const auto add = [&order](const std::string& name) {
    for (const std::string& earlier : order) {
      if (earlier == name) return;
    }
    order.push_back(name);
  };
  const auto languageAlone = [](const std::string& usual) { return usual.substr(0, usual.find('-')); };
  const std::string own = UsualLanguageTag(WithoutCodeset(tag));
  // An empty name stands for [Setup]; added here it would come first, and the final add would drop
  // as a repeat.
  if (!own.empty()) add(own);
  if (const DialogLanguage* spoken = FindDialogLanguage(tag)) {
    add(spoken->tag);
    add(languageAlone(spoken->tag));
  } else if (!own.empty()) {
    add(languageAlone(own));
  }
  add(std::string());
  return order;
}
