/*
 * Creates the setup dialog in the chosen language's font and puts that language's texts into it
 * and into its message boxes. ChooseDialogTexts stores the instance and the language that the
 * later loads rely on, so it must run before the dialog is created, its texts shown or a message
 * raised; until then the language is English. English has no block of strings: LoadText fails for
 * it, the template keeps its own texts and font, and messages come from the table here.
 */
#include "app/dialog_texts.h"

#include <string>
#include <vector>

#include "app/dialog_template.h"
#include "app/resource.h"

namespace {

// Counts the closing zero; LoadStringW cuts a longer text to fit.
constexpr int kMaxTextUnits = 256;

// `id` is the same offset that LoadText adds to a language's first text, so one number finds a
// message in either place.
struct EnglishText {
  UINT id;
  const char* text;
};

// The English messages; the controls' English texts are the template's.
const EnglishText kEnglishMessages[] = {
    {IDS_INFO_CAPTION, "Setup Info!"},
    {IDS_NOT_ALL_SELECTED, "Not all target selected!"},
    {IDS_WRITE_FAILED, "Could not write setup.cfg!"},
    {IDS_NEITHER_PLACE,
     "Could not write setup.cfg, neither in the game's folder nor as your own copy:"},
    {IDS_COPY_PLACE_TAKEN,
     "Could not write setup.cfg: the game's folder is read-only, and something that is not a "
     "file is in the place of your own copy:"},
    {IDS_COPY_STAYS,
     "setup.cfg was saved in the game's folder, but the game reads your own copy first, which "
     "could not be removed:"},
    {IDS_NO_COPY_PLACE,
     "Could not write setup.cfg: the game's folder is read-only, and your own copy cannot be made "
     "for it:"},
};

// `control` has two meanings: a control identifier in kControlTexts, but in kItemTexts a place
// among the dialog's children, as TemplateItem counts them.
struct ControlText {
  int control;
  UINT text;
};

const ControlText kControlTexts[] = {
    {IDC_OK, IDS_OK}, {IDC_CANCEL, IDS_CANCEL}, {IDC_ENABLE_SOUNDS, IDS_ENABLE_SOUNDS}};
// The group boxes, which have no identifier of their own.
const ControlText kItemTexts[] = {
    {ITEM_DRIVER_GROUP, IDS_DRIVER_GROUP}, {ITEM_MODE_GROUP, IDS_MODE_GROUP}, {ITEM_SOUND_GROUP, IDS_SOUND_GROUP}};

HINSTANCE textInstance = nullptr;
// Never null: it starts at English and afterwards points to whichever table entry was chosen.
const DialogLanguage* chosenLanguage = &EnglishDialogLanguage();
// While empty, message boxes use the language's own caption.
std::wstring messageCaption;

// Text `text` of the chosen language into `buffer`; false for English and
// for a text its block lacks.
bool LoadText(UINT text, WCHAR (&buffer)[kMaxTextUnits]) {
  if (chosenLanguage->firstText == 0) return false;
  // A language's texts lie in one block, and `text` is the offset into it. LoadStringW returns 0
  // for a missing text, so an empty one counts as missing too.
  return LoadStringW(textInstance, chosenLanguage->firstText + text, buffer, kMaxTextUnits) > 0;
}

// The text, or else its English message widened (the English texts are
// ASCII).
void MessageText(UINT text, WCHAR (&buffer)[kMaxTextUnits]) {
  if (LoadText(text, buffer)) return;
  // A text that is not in the English table leaves an empty message rather than an unset buffer.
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
    // A fourth character is refused before it is added, so the value stays within 999 and cannot
    // overflow. "204" gives 204; "256", "12a" and an empty text give the default.
    if (digits == 3 || text[digits] < '0' || text[digits] > '9') return DEFAULT_CHARSET;
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
  }
  return digits == 0 || value > 255 ? DEFAULT_CHARSET : static_cast<BYTE>(value);
}

}  // namespace

void ChooseDialogTexts(HINSTANCE instance, std::string_view forcedTag) {
  textInstance = instance;
  chosenLanguage = &ChooseDialogLanguage(forcedTag, GetUserDefaultUILanguage());
}

const DialogLanguage& ChosenDialogLanguage() { return *chosenLanguage; }

// Tries up to three ways, each if the one before made no window: the template rewritten with the
// language's font, on Windows the plain template as a Unicode dialog if asked for, and last the
// ANSI call. English has no font text, so it skips the first.
HWND CreateDialogInLanguage(int templateId, DLGPROC procedure, LPARAM parameter, bool unicodeTexts) {
  WCHAR face[kMaxTextUnits];
  WCHAR charset[kMaxTextUnits];
  HRSRC found = LoadText(IDS_FONT_FACE, face)
                    ? FindResourceA(textInstance, MAKEINTRESOURCEA(templateId), RT_DIALOG)
                    : nullptr;
  HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(textInstance, found);
  // Memory from LockResource belongs to the loaded module and is not freed here.
  const BYTE* bytes = loaded == nullptr ? nullptr : static_cast<const BYTE*>(LockResource(loaded));
  std::vector<BYTE> changed;
  if (bytes != nullptr &&
      DialogTemplateWithFont(bytes, SizeofResource(textInstance, found), face,
                             LoadText(IDS_FONT_CHARSET, charset) ? ParseCharset(charset) : DEFAULT_CHARSET,
                             &changed)) {
    HWND dialog = CreateDialogIndirectParamW(textInstance, reinterpret_cast<LPCDLGTEMPLATEW>(changed.data()),
                                             nullptr, procedure, parameter);
    if (dialog != nullptr) return dialog;
  }
#ifdef _WIN32
  if (unicodeTexts) {
    HWND dialog = CreateDialogParamW(textInstance, MAKEINTRESOURCEW(templateId), nullptr, procedure, parameter);
    if (dialog != nullptr) return dialog;
  }
#else
  // The host keeps every window's text in Unicode already.
  (void)unicodeTexts;
#endif
  return CreateDialogParamA(textInstance, MAKEINTRESOURCEA(templateId), nullptr, procedure, parameter);
}

// Place 0 is the first child. The dialog manager creates the controls in the template's order, so
// moving an item in the template shifts the places after it. A place past the last child gives
// null.
HWND TemplateItem(HWND dialog, int place) {
  HWND child = GetWindow(dialog, GW_CHILD);
  for (int i = 0; i < place && child != nullptr; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

void ShowDialogTexts(HWND dialog) {
  // English is already in the template. For other languages a text that does not load leaves the
  // template's English one standing.
  if (chosenLanguage->firstText == 0) return;
  WCHAR text[kMaxTextUnits];
  if (LoadText(IDS_CAPTION, text)) SetWindowTextW(dialog, text);
  for (const ControlText& control : kControlTexts) {
    if (LoadText(control.text, text)) SetDlgItemTextW(dialog, control.control, text);
  }
  for (const ControlText& item : kItemTexts) {
    HWND window = TemplateItem(dialog, item.control);
    if (window != nullptr && LoadText(item.text, text)) SetWindowTextW(window, text);
  }
}

void SetMessageCaption(const std::wstring& caption) { messageCaption = caption; }

void ShowInfoMessage(HWND dialog, UINT text, const WCHAR* firstPath, const WCHAR* secondPath) {
  WCHAR caption[kMaxTextUnits];
  WCHAR message[kMaxTextUnits];
  MessageText(IDS_INFO_CAPTION, caption);
  MessageText(text, message);
  // The body is a growing string because paths may exceed the fixed buffer. The first path follows
  // a blank line, the second stands directly below it, and either may be null.
  std::wstring body(message);
  if (firstPath != nullptr) body.append(L"\n\n").append(firstPath);
  if (secondPath != nullptr) body.append(L"\n").append(secondPath);
  MessageBoxW(dialog, body.c_str(), messageCaption.empty() ? caption : messageCaption.c_str(), MB_OK);
}
