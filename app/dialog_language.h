// The languages the Setup dialog speaks, and which of them it speaks.
#ifndef APP_DIALOG_LANGUAGE_H_
#define APP_DIALOG_LANGUAGE_H_

#include <string_view>

#include "platform/platform.h"

struct DialogLanguage {
  const char* tag;       // as setup.ini names it: "de"
  WORD primaryLanguage;  // as the platform names it: LANG_GERMAN
  // The first of its texts in the program's string tables (resource.h);
  // 0 for English, whose texts are the dialog template's own.
  UINT firstText;
};

// English, the template's language and the one for any other.
const DialogLanguage& EnglishDialogLanguage();

// The language whose tag is `tag`'s first part, without regard to case
// ("de", "DE", "de-AT" and "de_CH" give German); null for any other.
const DialogLanguage* FindDialogLanguage(std::string_view tag);

// The language the dialog speaks: `forcedTag` when it is not empty (the
// game ships in that one language; one the dialog does not speak gives
// English), otherwise the user's interface language `uiLanguage` if the
// dialog speaks it, otherwise English.
const DialogLanguage& ChooseDialogLanguage(std::string_view forcedTag, LANGID uiLanguage);

#endif  // APP_DIALOG_LANGUAGE_H_
