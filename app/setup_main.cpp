// Program entry: read the old choice, open the dialog, run the message loop.
#include <string>
#include <vector>

#include "app/branding.h"
#include "app/dialog_texts.h"
#include "app/resource.h"
#include "app/setup_auto.h"
#include "app/setup_state.h"

namespace {

// The one language setup.ini beside the program has the dialog speak
// (Language=), or empty: no file, no such line, or a file refused whole.
std::string ForcedLanguage() {
  FolderName folder;
  std::vector<unsigned char> bytes;
  std::string reason;
  if (!ProgramFolder(&folder) ||
      ReadTeamFile(folder, branding::kIniName, setup_ini::kMaxFileBytes, &bytes, &reason) != TeamFileRead::kRead) {
    return std::string();
  }
  const char* text = reinterpret_cast<const char*>(bytes.data());
  return setup_ini::SetupIni::Parse(text, text + bytes.size()).Language();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine,
                   int showCommand) {
  SetupOptions options;
  std::string optionError;
  const bool understood = ParseSetupOptions(SplitCommandLine(commandLine), &options, &optionError);
  // Only /auto changes what the program does: any other command line opens
  // the dialog, as it always did.
  if (options.automatic) {
    return static_cast<int>(understood ? RunAutoSetup(options) : ReportBadOptions(options, optionError));
  }
  ReadSetupFile();
  ChooseDialogTexts(instance, ForcedLanguage());
  const bool teamTexts = LoadSetupBranding();
  HWND dialog =
      CreateDialogInLanguage(IDD_SETUP, SetupDialogProc, reinterpret_cast<LPARAM>(instance), teamTexts);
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
