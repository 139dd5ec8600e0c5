// The dialog's texts and font in the language chosen once at start-up.
// English is the template's own: its texts and font stay exactly as the
// template gives them. Every other language has a string block of its own
// in the program's resources (resource.h), with its font's face and
// character set; a text its block lacks stays English.
#ifndef APP_DIALOG_TEXTS_H_
#define APP_DIALOG_TEXTS_H_

#include <string>
#include <string_view>

#include "app/dialog_language.h"
#include "platform/platform.h"

// Chooses the language before the dialog is made, as ChooseDialogLanguage
// does with the user's interface language; `instance` is where the string
// tables are.
void ChooseDialogTexts(HINSTANCE instance, std::string_view forcedTag);
const DialogLanguage& ChosenDialogLanguage();

// Makes dialog `templateId` of the program's resources, as
// CreateDialogParamA does, in the font of the chosen language: its layout
// grows with that font as with the template's own. Another language's
// dialog is a Unicode window, so that its caption keeps a script the
// system's ANSI code page lacks (Japanese for a player whose Windows is in
// English); so is the English one when `unicodeTexts` (the game team's
// texts, which may be in any script, are to be shown). Where the template
// cannot be read or changed (and on a platform without binary templates)
// it is made as the template gives it.
HWND CreateDialogInLanguage(int templateId, DLGPROC procedure, LPARAM parameter, bool unicodeTexts);

// Control `place` of the dialog's template (0 for the first), which is its
// place among the dialog's child windows; null when there is none. The
// controls without an identifier of their own are found this way.
HWND TemplateItem(HWND dialog, int place);

// At WM_INITDIALOG: the chosen language's caption, group titles, buttons
// and box.
void ShowDialogTexts(HWND dialog);

// The caption of every message box from now on in place of the language's
// own (IDS_INFO_CAPTION): the game team's title. Empty restores the
// language's.
void SetMessageCaption(const std::wstring& caption);

// Message `text` (IDS_NOT_ALL_SELECTED, IDS_WRITE_FAILED, ...) in a box
// captioned IDS_INFO_CAPTION (or the caption SetMessageCaption gave),
// owned by `dialog`, answered with OK. The paths it names, when given,
// follow it after a blank line, one a line.
void ShowInfoMessage(HWND dialog, UINT text, const WCHAR* firstPath = nullptr,
                     const WCHAR* secondPath = nullptr);

#endif  // APP_DIALOG_TEXTS_H_
