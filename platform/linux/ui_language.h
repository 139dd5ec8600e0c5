// The user's interface language, which Linux gives by the locale
// environment variables (LC_ALL, LC_MESSAGES, then LANG, as for messages).
#ifndef PLATFORM_LINUX_UI_LANGUAGE_H_
#define PLATFORM_LINUX_UI_LANGUAGE_H_

#include "win32_types.h"

typedef WORD LANGID;

#define MAKELANGID(primary, sub) (static_cast<LANGID>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))
#define PRIMARYLANGID(language) (static_cast<WORD>(language) & 0x3FF)
#define SUBLANGID(language) (static_cast<WORD>(language) >> 10)

#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_CZECH 0x05
#define LANG_DANISH 0x06
#define LANG_GERMAN 0x07
#define LANG_GREEK 0x08
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0A
#define LANG_FINNISH 0x0B
#define LANG_FRENCH 0x0C
#define LANG_HUNGARIAN 0x0E
#define LANG_ITALIAN 0x10
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define LANG_DUTCH 0x13
#define LANG_NORWEGIAN 0x14
#define LANG_POLISH 0x15
#define LANG_PORTUGUESE 0x16
#define LANG_RUSSIAN 0x19
#define LANG_SWEDISH 0x1D
#define LANG_TURKISH 0x1F
#define LANG_UKRAINIAN 0x22

#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SUBLANG_CHINESE_HONGKONG 0x03
#define SUBLANG_CHINESE_SINGAPORE 0x04
#define SUBLANG_CHINESE_MACAU 0x05
#define SUBLANG_PORTUGUESE_BRAZILIAN 0x01
#define SUBLANG_PORTUGUESE 0x02

// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, as LanguageIdFromTag (platform/language_tag.h) reads a
// locale name: "de_DE.UTF-8" gives German, "zh_TW.UTF-8" Chinese
// (Traditional, Taiwan); English (United States) for none, "C" and
// "POSIX"; LANG_NEUTRAL for a language that table does not name.
LANGID WINAPI GetUserDefaultUILanguage();

#endif  // PLATFORM_LINUX_UI_LANGUAGE_H_
