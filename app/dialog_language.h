// The languages the Setup dialog speaks, and which of them it speaks: one
// table for the player's interface language (a Windows language
// identifier, which the Linux platform makes from the locale), for the
// tags of setup.ini's Language= and sections, and for the sections a
// language reads.
#ifndef APP_DIALOG_LANGUAGE_H_
#define APP_DIALOG_LANGUAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct DialogLanguage {
  const char* tag;       // in its usual case: "de", "zh-Hant", "pt-BR"
  WORD primaryLanguage;  // as the platform names it: LANG_GERMAN
  // The first of its texts in the program's string tables (resource.h);
  // 0 for English, whose texts are the dialog template's own.
  UINT firstText;
};

// English, the template's language and the one for any other.
const DialogLanguage& EnglishDialogLanguage();

// The language the dialog speaks for interface language `language`: the
// primary language decides, and for Chinese the sublanguage (Taiwan, Hong
// Kong, Macao and zh-Hant are Traditional, any other Simplified). Every
// Portuguese gets Brazilian Portuguese. English for a language the dialog
// does not speak.
const DialogLanguage& DialogLanguageForId(LANGID language);

// The language the dialog speaks for `tag`, a language tag or a locale
// name in any case, with '-' or '_' ("zh-Hant", "zh_TW.UTF-8", "PT-br",
// "ko"; LanguageIdFromTag in platform/language_tag.h reads it): as
// DialogLanguageForId. Null for a language the dialog does not speak and
// for what is no tag.
const DialogLanguage* FindDialogLanguage(std::string_view tag);

// The language the dialog speaks: `forcedTag` when it is not empty (the
// game ships in that one language; one the dialog does not speak gives
// English), otherwise the user's interface language `uiLanguage` as
// DialogLanguageForId takes it.
const DialogLanguage& ChooseDialogLanguage(std::string_view forcedTag, LANGID uiLanguage);

// The setup.ini sections, by their tags, that give the texts of the dialog
// for `tag` (a tag or locale name), the first that has a key giving it:
// the tag's own section in its usual case ("zh-TW"), then, for a language
// the dialog speaks, that language's ("zh-Hant") and its language alone
// ("zh"), else the tag's language alone ("nl" for nl-BE); last "" for
// [Setup], which alone stands for an empty tag or what is no tag.
std::vector<std::string> SetupSectionOrder(std::string_view tag);

#endif  // APP_DIALOG_LANGUAGE_H_
