// The headless front end: a script plays the user.
//
// One command a line; '#' starts a comment; lists are named driver, mode and
// sound:
//   select LIST POSITION   the user picks that entry (the dialog is told)
//   check on | check off   the user sets the "Enable Sounds" box
//   click ok | click cancel
//   close                  the user presses the caption's close box
//   list LIST              prints "POSITION<tab>TEXT" for every entry
//   texts                  prints "caption<tab>TEXT", then "text<tab>TEXT" for
//                          each static text control, in the template's order
//   key KEY                the user presses tab, shift+tab, up, down, space,
//                          enter or escape (to the control with the focus)
//   labels                 prints "ID<tab>TEXT" for each control with a text but
//                          the picture's, in the template's order
// Every message box prints `MessageBox "CAPTION": TEXT` and is answered OK.
// A script that ends with the dialog open closes it with the close box.
// Every fault is reported as "NAME: line N: what is wrong".
#ifndef PLATFORM_DIALOG_SCRIPT_FRONT_END_H_
#define PLATFORM_DIALOG_SCRIPT_FRONT_END_H_

#include <cstdio>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog/window_system.h"

namespace dlghost {

struct ScriptCommand {
  enum class Kind { kSelect, kCheck, kClick, kClose, kList, kTexts, kKey, kLabels };
  Kind kind;
  int line;
  std::string target;  // the list (select, list) or the button (click)
  int position;        // select; the virtual key (key)
  bool on;             // check; Shift held (key)
};

// The name messages give a script read from standard input.
constexpr const char kStandardInputName[] = "<stdin>";

struct Script {
  std::string name;  // the file's path, or kStandardInputName
  std::vector<ScriptCommand> commands;
  int lines = 0;  // lines read: the number of the last
};

// "NAME: line N: WHAT", the form of every fault a script reports.
std::string ScriptFault(const std::string& name, int line, const std::string& what);

// Reads a whole script whose messages call it `name`. On the first malformed
// line returns false with that line's fault in *error.
bool ParseScript(std::istream& in, const std::string& name, Script* script, std::string* error);

// The controls a script's names stand for.
struct ScriptBindings {
  std::map<std::string, int> lists;    // list name -> control identifier
  std::map<std::string, int> buttons;  // button name -> control identifier
  int checkBox = 0;
};

// How a run ended, as far as the script can tell.
enum class ScriptOutcome {
  kClean,        // every line ran
  kFailed,       // a line could not run; OK had not closed the dialog
  kLinesAfterOk  // OK wrote setup.cfg and closed the dialog before the last lines
};

class ScriptFrontEnd : public FrontEnd {
 public:
  // Listings and message boxes go to `out`, faults of the run to `err`.
  ScriptFrontEnd(Script script, ScriptBindings bindings, std::FILE* out, std::FILE* err);

  void AwaitInput() override;
  int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                     UINT type) override;

  // To be called when the program's loop has ended. Every line that could
  // not be carried out, or was never reached because the dialog had closed,
  // has then been reported with its line number (faults after the last
  // command with the script's last line). The dialog closes after OK only
  // once setup.cfg is written, so lines left after an OK that closed it get
  // an outcome of their own: the run changed the file all the same.
  ScriptOutcome Finish();

 private:
  // Carries out one command; true when it posted a message.
  bool Run(const ScriptCommand& command, DialogWindow* dialog);
  Window* Control(DialogWindow* dialog, int id, const ScriptCommand& command, const char* what);
  void Fail(int line, const std::string& message);

  Script script_;
  ScriptBindings bindings_;
  std::FILE* out_;
  std::FILE* err_;
  size_t next_ = 0;
  bool failed_ = false;
  bool closing_ = false;
  // The line of the last key that pressed OK (Enter outside a button, or
  // Enter or Space on the OK button); 0 for none.
  int okKeyLine_ = 0;
};

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_SCRIPT_FRONT_END_H_
