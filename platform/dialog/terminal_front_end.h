// The terminal front end: draws the program's dialog with ncurses, from its
// template (title, group boxes, drop-down lists, check box, buttons, texts
// and the picture), and turns keys and mouse clicks into what a user does:
//   Tab / Shift+Tab      next / previous control
//   Up / Down            choose the previous / next entry of a list
//   Space (or F4)        open the focused list; in an open list, Enter or
//                        Space takes the entry and Esc closes it
//   Space                press the focused button or tick the check box
//   Enter                OK (on a button: press it)
//   Esc                  CANCEL
//   mouse                click controls, entries and the [X] close box
// Keys outside an open list reach the program as key messages, which its
// dialog manager (IsDialogMessageA) acts on, as on Windows. An open list is
// as wide as the program asked (CB_SETDROPPEDWIDTH), within the screen.
// The editable field of a drop-down list shows the chosen entry; typing into
// it is not offered, since the program reads only the chosen entry.
#ifndef PLATFORM_DIALOG_TERMINAL_FRONT_END_H_
#define PLATFORM_DIALOG_TERMINAL_FRONT_END_H_

#include <memory>
#include <string>

#include "platform/dialog/window_system.h"

namespace dlghost {

class TerminalScreen;

class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;

  // Takes over the terminal; false with a message when there is none.
  bool Open(std::string* error);
  // Gives the terminal back as it was.
  void Close();

  void AwaitInput() override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT type) override;

 private:
  std::unique_ptr<TerminalScreen> screen_;
};

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_TERMINAL_FRONT_END_H_
