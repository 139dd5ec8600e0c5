#include "app/dialog_texts.h"

#include "app/resource.h"

namespace {

// The template's point size, which every language keeps.
constexpr int kPointSize = 8;
constexpr int kMaxTextUnits = 256;

struct EnglishText {
  UINT id;
  const char* text;
};

// The English messages; the controls' English texts are the template's.
const EnglishText kEnglishMessages[] = {
    {IDS_INFO_CAPTION, "Setup Info!"},
    {IDS_NOT_ALL_SELECTED, "Not all target selected!"},
    {IDS_WRITE_FAILED, "Could not write setup.cfg!"},
};

struct ControlText {
  int control;
  UINT text;
};

const ControlText kControlTexts[] = {
    {IDC_DRIVER_GROUP, IDS_DRIVER_GROUP}, {IDC_MODE_GROUP, IDS_MODE_GROUP},
    {IDC_SOUND_GROUP, IDS_SOUND_GROUP},   {IDC_OK, IDS_OK},
    {IDC_CANCEL, IDS_CANCEL},             {IDC_ENABLE_SOUNDS, IDS_ENABLE_SOUNDS},
};

HINSTANCE textInstance = nullptr;
const DialogLanguage* chosenLanguage = &EnglishDialogLanguage();
HFONT dialogFont = nullptr;

// Text `text` of the chosen language into `buffer`; false for English and
// for a text its block lacks.
bool LoadText(UINT text, WCHAR (&buffer)[kMaxTextUnits]) {
  if (chosenLanguage->firstText == 0) return false;
  return LoadStringW(textInstance, chosenLanguage->firstText + text, buffer, kMaxTextUnits) > 0;
}

// The text, or else its English message widened (the English texts are
// ASCII).
void MessageText(UINT text, WCHAR (&buffer)[kMaxTextUnits]) {
  if (LoadText(text, buffer)) return;
  buffer[0] = 0;
  for (const EnglishText& english : kEnglishMessages) {
    if (english.id != text) continue;
    size_t i = 0;
    for (; english.text[i] != '\0' && i + 1 < kMaxTextUnits; ++i) {
      buffer[i] = static_cast<WCHAR>(english.text[i]);
    }
    buffer[i] = 0;
  }
}

// A character set given as a decimal number of at most three digits up to
// 255; anything else gives the default.
BYTE ParseCharset(const WCHAR* text) {
  unsigned value = 0;
  size_t digits = 0;
  for (; text[digits] != 0; ++digits) {
    if (digits == 3 || text[digits] < '0' || text[digits] > '9') return DEFAULT_CHARSET;
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
  }
  return digits == 0 || value > 255 ? DEFAULT_CHARSET : static_cast<BYTE>(value);
}

// The language's font at the screen's DPI, on the dialog and its controls;
// the template's stays where the language names none or it cannot be made.
void ShowDialogFont(HWND dialog) {
  WCHAR face[kMaxTextUnits];
  if (!LoadText(IDS_FONT_FACE, face)) return;
  WCHAR charset[kMaxTextUnits];
  LOGFONTW font = {};
  font.lfCharSet = LoadText(IDS_FONT_CHARSET, charset) ? ParseCharset(charset) : DEFAULT_CHARSET;
  HDC screen = GetDC(dialog);
  if (screen == nullptr) return;
  font.lfHeight = -MulDiv(kPointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(dialog, screen);
  font.lfWeight = FW_NORMAL;
  for (size_t i = 0; i + 1 < LF_FACESIZE && face[i] != 0; ++i) font.lfFaceName[i] = face[i];
  dialogFont = CreateFontIndirectW(&font);
  if (dialogFont == nullptr) return;
  const WPARAM handle = reinterpret_cast<WPARAM>(dialogFont);
  SendMessageA(dialog, WM_SETFONT, handle, FALSE);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageA(child, WM_SETFONT, handle, FALSE);
  }
}

}  // namespace

void ChooseDialogTexts(HINSTANCE instance, std::string_view forcedTag) {
  textInstance = instance;
  chosenLanguage = &ChooseDialogLanguage(forcedTag, GetUserDefaultUILanguage());
}

const DialogLanguage& ChosenDialogLanguage() { return *chosenLanguage; }

void ShowDialogTexts(HWND dialog) {
  if (chosenLanguage->firstText == 0) return;
  ShowDialogFont(dialog);
  WCHAR text[kMaxTextUnits];
  if (LoadText(IDS_CAPTION, text)) SetWindowTextW(dialog, text);
  for (const ControlText& control : kControlTexts) {
    if (LoadText(control.text, text)) SetDlgItemTextW(dialog, control.control, text);
  }
}

void ShowInfoMessage(HWND dialog, UINT text) {
  WCHAR caption[kMaxTextUnits];
  WCHAR body[kMaxTextUnits];
  MessageText(IDS_INFO_CAPTION, caption);
  MessageText(text, body);
  MessageBoxW(dialog, body, caption, MB_OK);
}

void ReleaseDialogFont() {
  if (dialogFont != nullptr) DeleteObject(dialogFont);
  dialogFont = nullptr;
}
