// Every language's string block in the program's own resources, as the
// dialog loads it: each text there (a missing one would quietly show in
// English), the messages that paths follow still ending in a colon, and a
// dialog font with the character set of the language's script.
#include <gtest/gtest.h>

#include <string>

#include "app/dialog_language.h"
#include "app/resource.h"
#include "platform/platform.h"

namespace {

std::wstring Text(UINT id) {
#ifdef _WIN32
  const HINSTANCE program = GetModuleHandleW(nullptr);
#else
  const HINSTANCE program = nullptr;  // the host has the one program's resources
#endif
  WCHAR buffer[256] = {};
  const int length = LoadStringW(program, id, buffer, 256);
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

TEST(StringTables, EveryLanguageHasEveryTextAndTheFontOfItsScript) {
  struct Case {
    const char* tag;
    const wchar_t* face;
    const wchar_t* charset;
  };
  const Case cases[] = {
      {"de", L"MS Shell Dlg", L"1"},    {"fr", L"MS Shell Dlg", L"1"},    {"it", L"MS Shell Dlg", L"1"},
      {"es", L"MS Shell Dlg", L"1"},    {"pl", L"MS Shell Dlg", L"238"},  {"ru", L"MS Shell Dlg", L"204"},
      {"ja", L"MS UI Gothic", L"128"},  {"zh-Hans", L"SimSun", L"134"},   {"zh-Hant", L"PMingLiU", L"136"},
      {"ko", L"Gulim", L"129"},         {"pt-BR", L"MS Shell Dlg", L"1"}, {"tr", L"MS Shell Dlg", L"162"},
      {"uk", L"MS Shell Dlg", L"204"},
  };
  const UINT texts[] = {IDS_CAPTION,       IDS_DRIVER_GROUP,     IDS_MODE_GROUP,       IDS_SOUND_GROUP,
                        IDS_OK,            IDS_CANCEL,           IDS_ENABLE_SOUNDS,    IDS_INFO_CAPTION,
                        IDS_NOT_ALL_SELECTED, IDS_WRITE_FAILED,  IDS_NEITHER_PLACE,    IDS_COPY_PLACE_TAKEN,
                        IDS_COPY_STAYS,    IDS_NO_COPY_PLACE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const DialogLanguage* language = FindDialogLanguage(c.tag);
    ASSERT_NE(language, nullptr);
    ASSERT_NE(language->firstText, 0u);
    for (UINT text : texts) {
      const std::wstring shown = Text(language->firstText + text);
      EXPECT_FALSE(shown.empty()) << "text " << text;
      EXPECT_EQ(shown.find(L'?'), std::wstring::npos) << "text " << text;
    }
    for (UINT text : {IDS_NEITHER_PLACE, IDS_COPY_PLACE_TAKEN, IDS_COPY_STAYS, IDS_NO_COPY_PLACE}) {
      const std::wstring shown = Text(language->firstText + text);
      EXPECT_TRUE(!shown.empty() && (shown.back() == L':' || shown.back() == L'\xFF1A')) << "text " << text;
    }
    EXPECT_EQ(Text(language->firstText + IDS_FONT_FACE), c.face);
    EXPECT_EQ(Text(language->firstText + IDS_FONT_CHARSET), c.charset);
  }
}

}  // namespace
