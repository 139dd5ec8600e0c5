// Program entry: read the old choice, open the dialog, run the message loop.
#include "app/dialog_texts.h"
#include "app/resource.h"
#include "app/setup_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
                   int showCommand) {
  ReadSetupFile();
  ChooseDialogTexts(instance, {});
  HWND dialog = CreateDialogInLanguage(IDD_SETUP, SetupDialogProc, reinterpret_cast<LPARAM>(instance));
  // Without its window nothing could ever end the loop below.
  if (dialog == nullptr) return 1;
  ShowWindow(dialog, showCommand);

  // The dialog manager gives the dialog its keyboard: Tab between the
  // controls, the arrows in a list, Space on the box, Enter for OK and Esc
  // for CANCEL. Once the dialog is gone it claims nothing.
  MSG message = {};
  BOOL got;
  while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    if (IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (got < 0) return 1;
  return static_cast<int>(message.wParam);
}
