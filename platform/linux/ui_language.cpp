#include "platform/linux/ui_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct LocaleLanguage {
  const char* code;  // ISO 639-1, as a locale name begins
  WORD primary;
};

const LocaleLanguage kLanguages[] = {
    {"zh", LANG_CHINESE},  {"cs", LANG_CZECH},   {"da", LANG_DANISH},    {"de", LANG_GERMAN},
    {"el", LANG_GREEK},    {"en", LANG_ENGLISH}, {"es", LANG_SPANISH},   {"fi", LANG_FINNISH},
    {"fr", LANG_FRENCH},   {"hu", LANG_HUNGARIAN}, {"it", LANG_ITALIAN}, {"ja", LANG_JAPANESE},
    {"ko", LANG_KOREAN},   {"nl", LANG_DUTCH},   {"nb", LANG_NORWEGIAN}, {"pl", LANG_POLISH},
    {"pt", LANG_PORTUGUESE}, {"ru", LANG_RUSSIAN}, {"sv", LANG_SWEDISH}, {"tr", LANG_TURKISH},
    {"uk", LANG_UKRAINIAN},
};

const char* LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

}  // namespace

LANGID WINAPI GetUserDefaultUILanguage() {
  const char* name = LocaleName();
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
      std::strcmp(name, "POSIX") == 0) {
    return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
  }
  // The language is the name's first part, before '_', '.' or '@'.
  const size_t length = std::strcspn(name, "_.@");
  for (const LocaleLanguage& language : kLanguages) {
    if (length == std::strlen(language.code) && std::strncmp(name, language.code, length) == 0) {
      return MAKELANGID(language.primary, SUBLANG_DEFAULT);
    }
  }
  return MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
}
