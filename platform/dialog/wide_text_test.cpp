// The host's UTF-8 and wide conversions, and the wide text calls over
// its string tables.
#include "platform/dialog/wide_text.h"

#include <gtest/gtest.h>

#include "platform/dialog/resources.h"

namespace {

TEST(WideText, RoundTripsEveryPlaneAndReplacesWhatIsMalformed) {
  const std::string text = "A\xC3\xA9\xD0\x96\xE3\x82\xBB\xF0\x9F\x98\x80";  // A é Ж セ 😀
  const std::wstring wide = dlghost::WideFromUtf8(text);
  EXPECT_EQ(wide, std::wstring(L"A\u00E9\u0416\u30BB\U0001F600"));
  EXPECT_EQ(dlghost::Utf8FromWide(wide.c_str()), text);

  struct Case {
    const char* utf8;
    std::wstring wide;
  };
  const Case malformed[] = {
      {"\x80x", L"\uFFFDx"},               // a continuation byte alone
      {"\xC3", L"\uFFFD"},                 // cut at the end
      {"\xE3\x82x", L"\uFFFDx"},           // cut before a letter
      {"\xC0\xAF", L"\uFFFD\uFFFD"},       // overlong
      {"\xE0\x80\xAF", L"\uFFFD"},         // overlong in three bytes
      {"\xED\xA0\x80", L"\uFFFD"},         // a surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD"},     // past U+10FFFF
      {"\xFF", L"\uFFFD"},
  };
  for (const Case& c : malformed) EXPECT_EQ(dlghost::WideFromUtf8(c.utf8), c.wide) << c.utf8;
  const wchar_t surrogates[] = {0xD800, L'x', 0xDC00, 0};
  EXPECT_EQ(dlghost::Utf8FromWide(surrogates), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

const dlghost::StringResource kStrings[] = {{7001, "Gr\xC3\xBC\xC3\x9F" "e"}};
const dlghost::ResourceSet kResources = {nullptr, 0, nullptr, 0, kStrings, 1};
const dlghost::ResourceRegistration kRegistration(&kResources);

TEST(WideText, LoadStringCopiesWhatFitsWithItsTerminator) {
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 8), 5);
  EXPECT_EQ(std::wstring(buffer), L"Gr\u00FC\u00DFe");
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 3), 2);
  EXPECT_EQ(std::wstring(buffer), L"Gr");
  EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 0), 0);
  EXPECT_EQ(LoadStringW(nullptr, 7002, buffer, 8), 0);
}

}  // namespace
