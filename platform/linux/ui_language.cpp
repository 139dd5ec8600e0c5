/*
 * Picks the locale name from the environment and has LanguageIdFromTag turn it into a LANGID.
 */
#include "platform/linux/ui_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/language_tag.h"

namespace {

const char* LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty text counts as unset, so the next one decides.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

}  // namespace

LANGID WINAPI GetUserDefaultUILanguage() {
  const char* name = LocaleName();
  // "C." also catches "C.UTF-8"; a single letter is no tag and would otherwise give 0.
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
      std::strcmp(name, "POSIX") == 0) {
    return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
  }
  return LanguageIdFromTag(name);
}
