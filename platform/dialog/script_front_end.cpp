/*
 * Plays the user of a dialog from a text script. ParseScript checks the whole text first and turns
 * it into commands that remember their line; AwaitInput then takes them in order and hands each to
 * Run, which either prints what the dialog shows or posts the input a user would give. After
 * posting, control goes back to the caller so that the program can handle the message before the
 * next command. The position in the script and the failed flag are shared by these steps, and
 * Finish, called once the program is done, judges from them whether the script ran to its end.
 */
#include "platform/dialog/script_front_end.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/dialog/excerpt.h"

namespace dlghost {
namespace {

bool IsListName(const std::string& name) {
  return name == "driver" || name == "mode" || name == "sound";
}

// Takes digits only, so a sign or a blank fails. Nine digits at most keep the value within
// 999999999, which fits an int, so atoi cannot overflow. On failure *position is left as it was.
bool ParsePosition(const std::string& text, int* position) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *position = std::atoi(text.c_str());
  return true;
}

// Parses one line; an empty or comment-only line yields no command. *error
// receives what is wrong with the line.
bool ParseLine(const std::string& raw, int number, std::vector<ScriptCommand>* commands,
               std::string* error) {
  // Without a '#', find gives npos and substr keeps the whole line. There is no quoting, so a '#'
  // inside a word cuts too: "click ok#1" reads as "click ok".
  std::string text = raw.substr(0, raw.find('#'));
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return true;

  ScriptCommand command{ScriptCommand::Kind::kClose, number, "", 0, false};
  const std::string& verb = words[0];
  const size_t arguments = words.size() - 1;
  if (verb == "select") {
    if (arguments != 2 || !IsListName(words[1])) {
      *error = "expected: select driver|mode|sound POSITION";
      return false;
    }
    if (!ParsePosition(words[2], &command.position)) {
      *error = "'" + Excerpt(words[2]) + "' is not a position (0, 1, 2, ...)";
      return false;
    }
    command.kind = ScriptCommand::Kind::kSelect;
    command.target = words[1];
  } else if (verb == "check") {
    if (arguments != 1 || (words[1] != "on" && words[1] != "off")) {
      *error = "expected: check on|off";
      return false;
    }
    command.kind = ScriptCommand::Kind::kCheck;
    command.on = words[1] == "on";
  } else if (verb == "click") {
    if (arguments != 1 || (words[1] != "ok" && words[1] != "cancel")) {
      *error = "expected: click ok|cancel";
      return false;
    }
    command.kind = ScriptCommand::Kind::kClick;
    command.target = words[1];
  } else if (verb == "close") {
    if (arguments != 0) {
      *error = "expected: close";
      return false;
    }
    command.kind = ScriptCommand::Kind::kClose;
  } else if (verb == "list") {
    if (arguments != 1 || !IsListName(words[1])) {
      *error = "expected: list driver|mode|sound";
      return false;
    }
    command.kind = ScriptCommand::Kind::kList;
    command.target = words[1];
  } else if (verb == "texts") {
    if (arguments != 0) {
      *error = "expected: texts";
      return false;
    }
    command.kind = ScriptCommand::Kind::kTexts;
  } else if (verb == "labels") {
    if (arguments != 0) {
      *error = "expected: labels";
      return false;
    }
    command.kind = ScriptCommand::Kind::kLabels;
  } else if (verb == "key") {
    // A key command has no fields of its own: the key code travels in position and the shift state
    // in on, and Run reads them back from there.
    static const struct {
      const char* name;
      WPARAM key;
      bool shift;
    } kKeys[] = {{"tab", VK_TAB, false},     {"shift+tab", VK_TAB, true}, {"up", VK_UP, false},
                 {"down", VK_DOWN, false},   {"space", VK_SPACE, false},  {"enter", VK_RETURN, false},
                 {"escape", VK_ESCAPE, false}};
    // With a wrong number of arguments the search is skipped, since words[1] may not exist; the
    // result then looks like an unknown key and gets the same message.
    const auto* found = arguments != 1 ? std::end(kKeys)
                                       : std::find_if(std::begin(kKeys), std::end(kKeys),
                                                      [&](const auto& k) { return words[1] == k.name; });
    if (found == std::end(kKeys)) {
      *error = "expected: key tab|shift+tab|up|down|space|enter|escape";
      return false;
    }
    command.kind = ScriptCommand::Kind::kKey;
    command.position = static_cast<int>(found->key);
    command.on = found->shift;
  } else {
    *error = "unknown command '" + Excerpt(verb) +
             "' (select, check, click, close, list, texts, labels, key)";
    return false;
  }
  // Reached only when the line has passed its checks, so a faulty line adds no command.
  commands->push_back(command);
  return true;
}

}  // namespace

std::string ScriptFault(const std::string& name, int line, const std::string& what) {
  return name + ": line " + std::to_string(line) + ": " + what;
}

namespace {

// No command needs more than a few dozen characters, and no test a
// dialog's worth of lines; the bounds keep a script that is a device or an
// endless stream from growing without end.
constexpr size_t kMaxLineLength = 1024;
constexpr int kMaxLines = 100000;

enum class LineRead { kLine, kEnd, kTooLong };

// A line of exactly kMaxLineLength characters is still taken; one more makes it kTooLong, with the
// rest left unread. A carriage return counts, as the caller strips it only afterwards.
LineRead ReadBoundedLine(std::istream& in, std::string* line) {
  line->clear();
  for (;;) {
    const int c = in.get();
    // Text after the last newline is still a line: "a\nb" gives kLine twice and then kEnd.
    if (c == std::char_traits<char>::eof()) return line->empty() ? LineRead::kEnd : LineRead::kLine;
    if (c == '\n') return LineRead::kLine;
    if (line->size() == kMaxLineLength) return LineRead::kTooLong;
    line->push_back(static_cast<char>(c));
  }
}

}  // namespace

// Stops at the first fault, with *error set and the commands of the earlier lines still in
// *script, so use the script only when this returns true.
bool ParseScript(std::istream& in, const std::string& name, Script* script, std::string* error) {
  script->name = name;
  script->commands.clear();
  script->lines = 0;
  std::string what;
  std::string line;
  for (LineRead read; (read = ReadBoundedLine(in, &line)) != LineRead::kEnd;) {
    ++script->lines;
    if (read == LineRead::kTooLong) {
      *error = ScriptFault(name, script->lines,
                           "longer than " + std::to_string(kMaxLineLength) + " characters");
      return false;
    }
    if (script->lines > kMaxLines) {
      *error = ScriptFault(name, script->lines,
                           "past the " + std::to_string(kMaxLines) + " lines a script may have");
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ParseLine(line, script->lines, &script->commands, &what)) {
      *error = ScriptFault(name, script->lines, what);
      return false;
    }
  }
  // A read error looks like the end of the text to ReadBoundedLine; without this check a script
  // cut short would pass as complete. The line named is the one after the last that was read.
  if (in.bad()) {
    *error = ScriptFault(name, script->lines + 1, "cannot be read");
    return false;
  }
  return true;
}

ScriptFrontEnd::ScriptFrontEnd(Script script, ScriptBindings bindings, std::FILE* out,
                               std::FILE* err)
    : script_(std::move(script)), bindings_(std::move(bindings)), out_(out), err_(err) {}

// Reports at once and sets failed_, which keeps AwaitInput from taking further commands and makes
// Finish return kFailed.
void ScriptFrontEnd::Fail(int line, const std::string& message) {
  std::fprintf(err_, "%s\n", ScriptFault(script_.name, line, message).c_str());
  failed_ = true;
}

Window* ScriptFrontEnd::Control(DialogWindow* dialog, int id, const ScriptCommand& command,
                                const char* what) {
  Window* control = LookUp(GetDlgItem(dialog->handle, id));
  if (control == nullptr) Fail(command.line, std::string("the dialog has no ") + what);
  return control;
}

// Returns true when a message was posted and the program must get its turn. False means nothing is
// pending: the command only printed, had nothing to change, or failed.
bool ScriptFrontEnd::Run(const ScriptCommand& command, DialogWindow* dialog) {
  switch (command.kind) {
    case ScriptCommand::Kind::kList: {
      Window* list = Control(dialog, bindings_.lists[command.target], command, "such list");
      if (list == nullptr) return false;
      // Read as the program itself would read the list.
      const LRESULT count = SendMessageA(list->handle, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list->handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // The length leaves out the terminating null, so one more byte is reserved and dropped
        // again below: a text of 5 gets a buffer of 6. An error gives a negative length, counted
        // here as 0.
        std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
        SendMessageA(list->handle, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&text[0]));
        text.resize(text.size() - 1);
        std::fprintf(out_, "%ld\t%s\n", static_cast<long>(i), text.c_str());
      }
      std::fflush(out_);
      return false;
    }
    case ScriptCommand::Kind::kTexts: {
      std::fprintf(out_, "caption\t%s\n", dialog->text.c_str());
      for (const Window* child : dialog->children) {
        // The type is only part of the style bits, so it is masked out before comparing. Picture
        // controls are skipped as they show no text.
        if (child->kind == WindowKind::kStatic && (child->style & SS_TYPEMASK) != SS_BITMAP) {
          std::fprintf(out_, "text\t%s\n", child->text.c_str());
        }
      }
      std::fflush(out_);
      return false;
    }
    case ScriptCommand::Kind::kLabels:
      // What the player reads on each control, as the windows hold it.
      for (const Window* control : dialog->children) {
        if (control->kind == WindowKind::kStatic && (control->style & SS_TYPEMASK) == SS_BITMAP) continue;
        if (!control->text.empty()) std::fprintf(out_, "%d\t%s\n", control->id, control->text.c_str());
      }
      std::fflush(out_);
      return false;
    case ScriptCommand::Kind::kSelect: {
      Window* list = Control(dialog, bindings_.lists[command.target], command, "such list");
      if (list == nullptr) return false;
      const LRESULT count = SendMessageA(list->handle, CB_GETCOUNT, 0, 0);
      // ParsePosition never yields a negative number, so the upper bound is enough: with 3
      // entries, 0 to 2 are valid. A negative count from a failed query is refused here too.
      if (command.position >= count) {
        Fail(command.line, "the " + command.target + " list has " + std::to_string(count) +
                               " entries, none at position " + std::to_string(command.position));
        return false;
      }
      PostMessageA(list->handle, kUserPickEntry, static_cast<WPARAM>(command.position), 0);
      return true;
    }
    case ScriptCommand::Kind::kCheck: {
      Window* box = Control(dialog, bindings_.checkBox, command, "check box");
      if (box == nullptr) return false;
      const bool ticked = SendMessageA(box->handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
      // A click toggles the box, so clicking one that is already as wanted would undo it. With
      // nothing posted, false lets the next command run in the same call.
      if (ticked == command.on) return false;
      PostMessageA(box->handle, BM_CLICK, 0, 0);
      return true;
    }
    case ScriptCommand::Kind::kClick: {
      Window* button = Control(dialog, bindings_.buttons[command.target], command, "such button");
      if (button == nullptr) return false;
      PostMessageA(button->handle, BM_CLICK, 0, 0);
      return true;
    }
    case ScriptCommand::Kind::kClose:
      PostMessageA(dialog->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case ScriptCommand::Kind::kKey: {
      Window* focused = LookUp(dialog->focus);
      // Only a direct child of this dialog counts as focused; otherwise the key goes to the dialog
      // itself.
      if (focused != nullptr && focused->parent != dialog) focused = nullptr;
      const WPARAM key = static_cast<WPARAM>(command.position);
      const bool onButton = focused != nullptr && focused->kind == WindowKind::kButton;
      const bool onOk = onButton && focused->id == bindings_.buttons["ok"];
      const bool onPushButton =
          onButton && static_cast<const Button*>(focused)->type() == Button::Type::kPush;
      // Notes the keys that press OK, for Finish. Enter counts on OK and also where no push button
      // has the focus, such as on a check box or a list; Enter on another push button presses that
      // one. Space counts only on OK itself.
      if ((key == VK_RETURN && (onOk || !onPushButton)) || (key == VK_SPACE && onOk)) {
        okKeyLine_ = command.line;
      }
      PostKeyStroke(focused != nullptr ? focused->handle : dialog->handle, key, command.on);
      return true;
    }
  }
  return false;
}

void ScriptFrontEnd::AwaitInput() {
  while (next_ < script_.commands.size() && !failed_) {
    const ScriptCommand& command = script_.commands[next_];
    std::vector<DialogWindow*> dialogs = LiveDialogs();
    // Leaves next_ at the command that has no dialog to act on, so that the fault below names its
    // line.
    if (dialogs.empty()) break;
    // Advanced before Run, so a command is never run twice and Finish finds the last one at next_
    // - 1.
    ++next_;
    if (Run(command, dialogs.front())) return;
  }
  // The script is over, or stopped at a fault: the user leaves with the close
  // box, which writes nothing.
  std::vector<DialogWindow*> dialogs = LiveDialogs();
  // The close box is tried once. Coming here again with closing_ set means the dialog outlived it,
  // and posting it again could go on forever.
  if (!dialogs.empty() && !closing_) {
    closing_ = true;
    PostMessageA(dialogs.front()->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // Nothing the user could still do would end the program's loop: said at
  // the line the script stopped before, or at its end.
  const bool linesLeft = next_ < script_.commands.size();
  Fail(linesLeft ? script_.commands[next_].line : std::max(script_.lines, 1),
       dialogs.empty() ? "no dialog is open and the program goes on waiting"
                       : "the dialog did not close from its close box");
  PostQuitMessage(1);
}

// Answers OK at once and uses up no script command; the box's type is ignored.
int ScriptFrontEnd::ShowMessageBox(HWND, const std::string& text, const std::string& caption,
                                   UINT) {
  std::fprintf(out_, "MessageBox \"%s\": %s\n", caption.c_str(), text.c_str());
  std::fflush(out_);
  return IDOK;
}

ScriptOutcome ScriptFrontEnd::Finish() {
  if (failed_) return ScriptOutcome::kFailed;
  if (next_ == script_.commands.size()) return ScriptOutcome::kClean;
  // The last line run is the one the dialog closed after.
  const ScriptCommand* closer = next_ == 0 ? nullptr : &script_.commands[next_ - 1];
  // A line holds at most one command, so an equal line number shows that the last key run is the
  // one that pressed OK, not an earlier one.
  const bool closedByOk = closer != nullptr &&
                          ((closer->kind == ScriptCommand::Kind::kClick && closer->target == "ok") ||
                           (closer->kind == ScriptCommand::Kind::kKey && closer->line == okKeyLine_));
  if (closedByOk) {
    Fail(script_.commands[next_].line,
         "not run: OK at line " + std::to_string(closer->line) +
             " had written setup.cfg and closed the dialog");
    return ScriptOutcome::kLinesAfterOk;
  }
  Fail(script_.commands[next_].line, "not run: the dialog had already closed");
  return ScriptOutcome::kFailed;
}

}  // namespace dlghost
