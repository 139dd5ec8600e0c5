// The wide-character text calls of the dialog host, over its UTF-8 texts.
#include "platform/dialog/wide_text.h"

#include "platform/dialog/resources.h"
#include "platform/dialog/window_system.h"

namespace dlghost {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    char32_t c;
    char32_t least;
    if (lead < 0x80) {
      length = 1, c = lead, least = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else {
      out += static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    size_t taken = 1;
    while (taken < length && i + taken < text.size() &&
           (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    const bool whole = taken == length && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    out += static_cast<wchar_t>(whole ? c : kReplacement);
    i += taken;
  }
  return out;
}

std::string Utf8FromWide(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (size_t i = 0; text[i] != L'\0'; ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    AppendUtf8(c, &out);
  }
  return out;
}

}  // namespace dlghost

int WINAPI LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
  const dlghost::StringResource* found = dlghost::FindString(static_cast<int>(id));
  if (found == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::wstring text = dlghost::WideFromUtf8(found->text);
  const size_t copied = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  text.copy(buffer, copied);
  buffer[copied] = L'\0';
  return static_cast<int>(copied);
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  dlghost::Window* target = dlghost::LookUp(window);
  if (target == nullptr) return FALSE;
  target->text = dlghost::Utf8FromWide(text);
  return TRUE;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  return SetWindowTextW(GetDlgItem(dialog, id), text);
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string body = dlghost::Utf8FromWide(text);
  const std::string title = dlghost::Utf8FromWide(caption);
  return MessageBoxA(owner, body.c_str(), caption == nullptr ? nullptr : title.c_str(), type);
}
