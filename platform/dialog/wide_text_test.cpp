// The host's UTF-8 and UTF-16 conversions, and the wide text calls over
// its string tables.
#include "platform/dialog/wide_text.h"

#include <gtest/gtest.h>

#include "platform/dialog/resources.h"

namespace {

TEST(WideText, RoundTripsEveryPlaneAndReplacesWhatIsMalformed) {
  const std::string text = "A\xC3\xA9\xD0\x96\xE3\x82\xBB\xF0\x9F\x98\x80";  // A é Ж セ 😀
  const std::u16string wide = dlghost::Utf16FromUtf8(text);
  EXPECT_EQ(wide, std::u16string(u"A\u00E9\u0416\u30BB\U0001F600"));
  EXPECT_EQ(dlghost::Utf8FromUtf16(wide.c_str()), text);

  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case malformed[] = {
      {"\x80x", u"\uFFFDx"},               // a continuation byte alone
      {"\xC3", u"\uFFFD"},                 // cut at the end
      {"\xE3\x82x", u"\uFFFDx"},           // cut before a letter
      {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
      {"\xE0\x80\xAF", u"\uFFFD"},         // overlong in three bytes
      {"\xED\xA0\x80", u"\uFFFD"},         // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},     // past U+10FFFF
      {"\xFF", u"\uFFFD"},
  };
  for (const Case& c : malformed) EXPECT_EQ(dlghost::Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
  EXPECT_EQ(dlghost::Utf8FromUtf16(u"\xD800x\xDC00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

const dlghost::StringResource kStrings[] = {{7001, "Gr\xC3\xBC\xC3\x9F" "e"}};
const dlghost::ResourceSet kResources = {nullptr, 0, nullptr, 0, kStrings, 1};
const dlghost::ResourceRegistration kRegistration(&kResources);

TEST(WideText, LoadStringCopiesWhatFitsWithItsTerminator) {
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 8), 5);
  EXPECT_EQ(std::u16string(buffer), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"Gr");
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 0), 0);
  EXPECT_EQ(LoadStringW(nullptr, 7002, buffer, 8), 0);
}

}  // namespace
