#include "app/dialog_language.h"

#include "app/resource.h"

namespace {

const DialogLanguage kLanguages[] = {
    {"en", LANG_ENGLISH, 0},
    {"de", LANG_GERMAN, IDS_GERMAN},
    {"fr", LANG_FRENCH, IDS_FRENCH},
    {"it", LANG_ITALIAN, IDS_ITALIAN},
    {"es", LANG_SPANISH, IDS_SPANISH},
    {"pl", LANG_POLISH, IDS_POLISH},
    {"ru", LANG_RUSSIAN, IDS_RUSSIAN},
    {"ja", LANG_JAPANESE, IDS_JAPANESE},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const DialogLanguage& EnglishDialogLanguage() { return kLanguages[0]; }

const DialogLanguage* FindDialogLanguage(std::string_view tag) {
  const std::string_view language = tag.substr(0, tag.find_first_of("-_"));
  for (const DialogLanguage& candidate : kLanguages) {
    const std::string_view code = candidate.tag;
    if (language.size() != code.size()) continue;
    bool same = true;
    for (size_t i = 0; i < code.size(); ++i) same = same && Lower(language[i]) == code[i];
    if (same) return &candidate;
  }
  return nullptr;
}

const DialogLanguage& ChooseDialogLanguage(std::string_view forcedTag, LANGID uiLanguage) {
  if (!forcedTag.empty()) {
    const DialogLanguage* forced = FindDialogLanguage(forcedTag);
    return forced != nullptr ? *forced : EnglishDialogLanguage();
  }
  for (const DialogLanguage& candidate : kLanguages) {
    if (candidate.primaryLanguage == PRIMARYLANGID(uiLanguage)) return candidate;
  }
  return EnglishDialogLanguage();
}
