// Inside the Linux dialog host: the windows behind HWNDs, the control
// models that answer the platform's messages, and the front end that stands
// for the user (a terminal, or a script in tests).
//
// A dialog and its controls are made from the program's dialog template
// (resources.h). The controls behave as the platform's do towards the
// program: they answer CB_* and BM_* messages and notify their dialog with
// WM_COMMAND when the user, and only the user, changes them. The front end
// turns what the user does into messages posted to the controls, which the
// program's message loop delivers.
#ifndef PLATFORM_DIALOG_WINDOW_SYSTEM_H_
#define PLATFORM_DIALOG_WINDOW_SYSTEM_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace dlghost {

// Private to the host: the user picks the entry at position wParam of a combo
// box's list, as with a click in its drop-down. Windows has no message for
// this; the value lies in the application range, which our programs leave
// unused.
constexpr UINT kUserPickEntry = 0xBFF0;

enum class WindowKind { kDialog, kComboBox, kButton, kStatic };

class Window {
 public:
  explicit Window(WindowKind kind) : kind(kind) {}
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window procedure.
  virtual LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam);

  bool Enabled() const { return (style & WS_DISABLED) == 0; }

  const WindowKind kind;
  HWND handle = nullptr;
  Window* parent = nullptr;
  std::vector<Window*> children;  // in template order, which is the tab order
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::string text;
  int textResourceId = 0;  // picture controls: the bitmap shown
  bool visible = false;

 protected:
  // WM_COMMAND with this control's identifier and `code` to its dialog.
  void NotifyParent(WORD code);
};

// Compares list texts as the platform's sorted lists order them: without
// regard to case, punctuation before digits before letters, hyphens and
// apostrophes weighed only between otherwise equal texts. Bytes above 127
// sort after the letters, by value.
int CompareListText(const std::string& a, const std::string& b);

class ComboBox : public Window {
 public:
  struct Item {
    std::string text;
    LPARAM data;
  };
  ComboBox() : Window(WindowKind::kComboBox) {}
  LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override;
  const std::vector<Item>& items() const { return items_; }
  int selection() const { return selection_; }
  // The width of the open list in cells: CB_GETDROPPEDWIDTH's answer.
  int DroppedWidth() const;

 private:
  LRESULT Insert(size_t position, const char* text);
  bool Valid(WPARAM index) const;

  std::vector<Item> items_;
  int selection_ = -1;
  int droppedWidth_ = 0;
};

class Button : public Window {
 public:
  enum class Type { kPush, kCheckBox, kAutoCheckBox, kGroupBox };
  Button() : Window(WindowKind::kButton) {}
  LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override;
  Type type() const;
  int check() const { return check_; }

 private:
  int check_ = BST_UNCHECKED;
};

// A picture control shows the bitmap of its template until the program sets
// another (STM_SETIMAGE); it keeps its size whatever the bitmap's.
class StaticControl : public Window {
 public:
  StaticControl() : Window(WindowKind::kStatic) {}
  LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The bitmap resource the control shows; 0 for none.
  int ShownBitmapResource() const;

 private:
  HGDIOBJ image_ = nullptr;
  bool loaded_ = false;
};

// The resource a bitmap object was loaded from; 0 for none.
int BitmapResourceOf(HGDIOBJ bitmap);

class DialogWindow : public Window {
 public:
  DialogWindow() : Window(WindowKind::kDialog) {}
  LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override;

  DLGPROC dialogProc = nullptr;
  std::string fontName;
  int fontPointSize = 0;
  HWND focus = nullptr;  // the control the dialog gave the focus, if any
};

// The live window behind a handle, or null.
Window* LookUp(HWND handle);
// Dialogs that exist, oldest first.
std::vector<DialogWindow*> LiveDialogs();

// The controls Tab stops at, in tab order: visible, enabled, WS_TABSTOP.
std::vector<Window*> TabStops(const DialogWindow& dialog);

// Posts one key press and release to `target` as the keyboard would, with
// Shift held around it when `shift` is set.
void PostKeyStroke(HWND target, WPARAM key, bool shift);

// Stands for the user.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Called by GetMessageA when nothing waits in the queue: waits for what the
  // user does next and posts the message it makes (or PostQuitMessage). It
  // must post something before returning.
  virtual void AwaitInput() = 0;
  // A modal message box; returns the button the user chose.
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             UINT type) = 0;
};

// The front end GetMessageA and MessageBoxA use; null for none.
void SetFrontEnd(FrontEnd* frontEnd);

// Destroys every window and empties the queue (tests that run several
// dialogs in one process).
void ResetWindowSystem();

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_WINDOW_SYSTEM_H_
