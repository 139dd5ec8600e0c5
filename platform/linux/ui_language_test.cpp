// The user's interface language from the locale variables, in the order
// the C library takes them for messages.
#include "platform/linux/ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every row sets all three variables afresh, so no row depends on the one before it.
TEST(UiLanguage, TheFirstLocaleVariableSetNamesTheLanguage) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    LANGID expected;
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset: {"",
  // "", "it_IT.UTF-8"} still gives Italian. C, POSIX or no locale at all means English, while a
  // name the lookup does not take, such as "deu_DE", gives the neutral language.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "ja_JP", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "ru", MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "sr_RS@latin", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)},
      {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT)},
      {"pl_PL.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT)},
      {"", "", "it_IT.UTF-8", MAKELANGID(LANG_ITALIAN, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "C.UTF-8", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "POSIX", MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)},
      {nullptr, nullptr, nullptr, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)},
      {nullptr, nullptr, "deu_DE", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)},
  };
  for (const Case& c : cases) {
    const auto put = [](const char* name, const char* value) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        // The 1 lets setenv overwrite; with 0 the value left by an earlier row would stay.
        setenv(name, value, 1);
      }
    };
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << (c.lang == nullptr ? "(none)" : c.lang);
  }
  // The environment belongs to the whole process, so the last row's locale must not reach later
  // tests.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace
