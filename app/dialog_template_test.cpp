// A dialog template with another font: the face and character set change,
// everything else (the items at their four-byte boundary) is kept, and a
// damaged template is refused rather than read past its end.
#include "app/dialog_template.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

void Word(std::vector<BYTE>* bytes, WORD value) {
  bytes->push_back(static_cast<BYTE>(value & 0xFF));
  bytes->push_back(static_cast<BYTE>(value >> 8));
}
void Dword(std::vector<BYTE>* bytes, DWORD value) {
  Word(bytes, static_cast<WORD>(value & 0xFFFF));
  Word(bytes, static_cast<WORD>(value >> 16));
}
void Text(std::vector<BYTE>* bytes, const std::wstring& text) {
  for (wchar_t unit : text) Word(bytes, static_cast<WORD>(unit));
  Word(bytes, 0);
}
void Align(std::vector<BYTE>* bytes) {
  while (bytes->size() % 4 != 0) bytes->push_back(0);
}

// An extended template with one item, in the font `face`.
std::vector<BYTE> Template(const std::wstring& face, DWORD style = DS_SETFONT) {
  std::vector<BYTE> bytes;
  Word(&bytes, 1);
  Word(&bytes, 0xFFFF);
  Dword(&bytes, 0);      // help
  Dword(&bytes, 0);      // extended style
  Dword(&bytes, style);
  Word(&bytes, 1);       // items
  for (int i = 0; i < 4; ++i) Word(&bytes, 10);
  Word(&bytes, 0);       // no menu
  Word(&bytes, 0);       // the dialog class
  Text(&bytes, L"Setup");
  if ((style & DS_SETFONT) != 0) {
    Word(&bytes, 8);
    Word(&bytes, 0);
    bytes.push_back(0);  // italic
    bytes.push_back(1);  // character set
    Text(&bytes, face);
  }
  Align(&bytes);
  Dword(&bytes, 0);
  Dword(&bytes, 0);
  Dword(&bytes, 0x50000000);
  for (int i = 0; i < 4; ++i) Word(&bytes, 5);
  Dword(&bytes, 1003);
  Word(&bytes, 0xFFFF);
  Word(&bytes, 0x0080);  // a button
  Text(&bytes, L"OK");
  Word(&bytes, 0);
  return bytes;
}

TEST(DialogTemplate, TheFontChangesAndTheItemsStayAtTheirBoundary) {
  const std::vector<BYTE> original = Template(L"MS Sans Serif");
  const WCHAR* faces[] = {L"MS Shell Dlg", L"MS UI Gothic", L"A", L"Tahoma"};
  for (const WCHAR* face : faces) {
    std::vector<BYTE> changed;
    ASSERT_TRUE(DialogTemplateWithFont(original.data(), static_cast<DWORD>(original.size()),
                                       face, 204, &changed));
    std::vector<BYTE> expected = Template(face);
    const size_t charsetAt = 26 + 4 + 2 * 6 + 4 + 1;  // header, menu, class, "Setup", size, weight, italic
    expected[charsetAt] = 204;
    EXPECT_EQ(changed, expected) << std::string(face, face + std::wcslen(face));
  }
}

TEST(DialogTemplate, ADamagedTemplateIsRefused) {
  const std::vector<BYTE> original = Template(L"MS Sans Serif");
  const WCHAR* face = L"MS Shell Dlg";
  std::vector<BYTE> changed = {42};
  // Every cut, in the header or in the item.
  for (size_t size = 0; size < original.size(); ++size) {
    EXPECT_FALSE(DialogTemplateWithFont(original.data(), static_cast<DWORD>(size), face, 1, &changed)) << size;
  }
  std::vector<BYTE> old = original;
  old[2] = 0;  // not an extended template
  EXPECT_FALSE(DialogTemplateWithFont(old.data(), static_cast<DWORD>(old.size()), face, 1, &changed));
  const std::vector<BYTE> noFont = Template(L"", 0);
  EXPECT_FALSE(DialogTemplateWithFont(noFont.data(), static_cast<DWORD>(noFont.size()), face, 1, &changed));
  const WCHAR* tooLong = L"A face of thirty-two characters!";
  EXPECT_FALSE(DialogTemplateWithFont(original.data(), static_cast<DWORD>(original.size()), tooLong, 1, &changed));
  EXPECT_EQ(changed, std::vector<BYTE>{42});
}

}  // namespace
