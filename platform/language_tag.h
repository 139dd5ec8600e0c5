// The Windows language identifier (LANGID) of a language tag or a locale
// name: what setup.ini's Language= and its sections say ("zh-Hant",
// "pt-BR"), and what Linux's locale variables hold ("zh_TW.UTF-8",
// "sr_RS@latin"). Plain code over both platforms, so that a tag means the
// same language wherever it is read.
#ifndef PLATFORM_LANGUAGE_TAG_H_
#define PLATFORM_LANGUAGE_TAG_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

// The sublanguages Windows gives Chinese by script alone: zh-Hans (0x0004)
// and zh-Hant (0x7C04). The SDK names neither.
constexpr WORD kSublanguageChineseHans = 0x00;
constexpr WORD kSublanguageChineseHant = 0x1F;

// A tag is a language of two or three letters, then optionally a script of
// four letters and a region of two letters or three digits, each after '-'
// or '_', in any case: de, pt_BR, zh-Hant, zh-Hant-TW, es-419.

// `tag` in its usual case ("PT_br" gives "pt-BR", "ZH-hant" "zh-Hant");
// empty for what is no tag.
std::string UsualLanguageTag(std::string_view tag);

// A locale name without its ".codeset" and "@modifier": "zh_TW.UTF-8"
// gives "zh_TW".
std::string_view WithoutCodeset(std::string_view locale);

// The identifier of tag or locale name `tag`. The script decides Chinese before the region does (zh-Hant-CN
// is Traditional); zh-TW, zh-HK and zh-MO are Traditional, zh-CN, zh-SG and
// bare zh Simplified; pt-PT is European Portuguese, any other pt Brazilian.
// Any other language keeps its default sublanguage whatever its region.
// 0 (LANG_NEUTRAL, SUBLANG_NEUTRAL) for a language this table does not
// know and for anything that is no such tag.
LANGID LanguageIdFromTag(std::string_view tag);

#endif  // PLATFORM_LANGUAGE_TAG_H_
