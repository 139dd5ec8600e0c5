// The dialog's texts and font in the language chosen once at start-up.
// English is the template's own: its texts and font stay exactly as the
// template gives them. Every other language has a string block of its own
// in the program's resources (resource.h), with its font's face and
// character set; a text its block lacks stays English.
#ifndef APP_DIALOG_TEXTS_H_
#define APP_DIALOG_TEXTS_H_

#include <string_view>

#include "app/dialog_language.h"
#include "platform/platform.h"

// Chooses the language before the dialog is made, as ChooseDialogLanguage
// does with the user's interface language; `instance` is where the string
// tables are.
void ChooseDialogTexts(HINSTANCE instance, std::string_view forcedTag);
const DialogLanguage& ChosenDialogLanguage();

// At WM_INITDIALOG, before the lists are filled (the open lists are made as
// wide as their entries in the dialog's font): the language's font on the
// dialog and every control, and its caption, group titles, buttons and box.
void ShowDialogTexts(HWND dialog);

// Message `text` (IDS_NOT_ALL_SELECTED, IDS_WRITE_FAILED, ...) in a box
// captioned IDS_INFO_CAPTION, owned by `dialog`, answered with OK.
void ShowInfoMessage(HWND dialog, UINT text);

// Deletes the font ShowDialogTexts made, once the dialog that used it is
// gone (WM_DESTROY).
void ReleaseDialogFont();

#endif  // APP_DIALOG_TEXTS_H_
