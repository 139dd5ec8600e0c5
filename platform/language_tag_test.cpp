// Tags and locale names as the languages Windows numbers: the script and
// region where they tell Chinese and Portuguese apart, the language alone
// everywhere else, nothing for what is no tag.
#include "platform/language_tag.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageTag, TagsAndLocaleNamesGiveTheLanguageWindowsNumbers) {
  struct Case {
    const char* tag;
    LANGID expected;
  };
  const Case cases[] = {
      {"de", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)},
      {"de_DE.UTF-8", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)},
      {"DE-at", MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)},
      {"es-419", MAKELANGID(LANG_SPANISH, SUBLANG_DEFAULT)},
      {"sr_RS@latin", 0},
      {"ko_KR.eucKR", MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT)},
      {"tr", MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT)},
      {"uk_UA", MAKELANGID(LANG_UKRAINIAN, SUBLANG_DEFAULT)},
      // Chinese: the script first, then the region, Simplified without either.
      {"zh", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
      {"zh_CN.UTF-8", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
      {"zh-SG", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE)},
      {"zh_TW.UTF-8", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL)},
      {"ZH-hk", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG)},
      {"zh_MO", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU)},
      {"zh-Hant", 0x7C04},
      {"zh_hant", 0x7C04},
      {"zh-Hans", 0x0004},
      {"zh-Hant-CN", 0x7C04},
      {"zh-Hans-TW", 0x0004},
      {"zh-US", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
      {"pt", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
      {"pt_BR.UTF-8", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
      {"pt-PT", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE)},
      {"pt-AO", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
      // No language this table names, or no tag at all.
      {"nl-NL", MAKELANGID(LANG_DUTCH, SUBLANG_DEFAULT)},
      {"xx-YY", 0},
      {"deu", 0},
      {"d", 0},
      {"", 0},
      {"de-", 0},
      {"de-AT-x", 0},
      {"de-Latn-AT-1996", 0},
      {"zh-Hant-", 0},
      {"de AT", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageIdFromTag(c.tag), c.expected) << "'" << c.tag << "'";
  }
}

}  // namespace
