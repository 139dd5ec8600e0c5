// The wide-character text calls of the dialog host, over its UTF-8 texts.
#include "platform/dialog/wide_text.h"

#include "platform/dialog/resources.h"
#include "platform/dialog/window_system.h"
#include "platform/linux/utf8_text.h"

namespace dlghost {

std::wstring WideFromUtf8(const std::string& text) {
  std::wstring out;
  host::AppendWideFromUtf8(text.data(), text.size(), &out);
  return out;
}

// Null gives an empty string, so the calls below may pass on a null text.
std::string Utf8FromWide(const wchar_t* text) {
  std::string out;
  if (text != nullptr) host::AppendUtf8FromWide(text, std::char_traits<wchar_t>::length(text), &out);
  return out;
}

}  // namespace dlghost

// Returns the number of characters copied, without the terminator; an unknown id, a null buffer or
// a size below 1 gives 0 and writes nothing.
int WINAPI LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
  const dlghost::StringResource* found = dlghost::FindString(static_cast<int>(id));
  if (found == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::wstring text = dlghost::WideFromUtf8(found->text);
  // One place is kept for the terminator: a text of 5 characters in a buffer of 3 is cut to 2.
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
  // A null caption is passed on as null, not as an empty title, so that MessageBoxA can tell them
  // apart; a null text arrives as an empty one.
  return MessageBoxA(owner, body.c_str(), caption == nullptr ? nullptr : title.c_str(), type);
}
