// A small dialog for the host's tests: the control kinds the setup dialog
// uses, a dialog procedure that records what it is told, and a front end
// that ends the loop when asked for input.
#ifndef PLATFORM_DIALOG_TEST_DIALOG_H_
#define PLATFORM_DIALOG_TEST_DIALOG_H_

#include <string>
#include <vector>

#include "platform/dialog/resources.h"
#include "platform/dialog/window_system.h"

namespace dlghost_test {

constexpr int kTestDialog = 900;
constexpr int kSortedList = 10;
constexpr int kPlainList = 11;
constexpr int kCheckBox = 12;
constexpr int kButton = 13;

// WM_COMMAND notifications, WM_CLOSE and WM_DESTROY as the dialog got them.
struct Received {
  UINT message;
  int id;
  int code;
  HWND control;
};

extern std::vector<Received> g_received;
// When set, WM_CLOSE destroys the dialog (as the setup dialog does).
extern bool g_closeDestroys;

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the test dialog after forgetting every earlier window and record.
HWND CreateTestDialog();

class QuittingFrontEnd : public dlghost::FrontEnd {
 public:
  void AwaitInput() override { PostQuitMessage(7); }
  int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT) override {
    boxes.push_back(caption + ": " + text);
    return IDOK;
  }
  std::vector<std::string> boxes;
};

}  // namespace dlghost_test

#endif  // PLATFORM_DIALOG_TEST_DIALOG_H_
