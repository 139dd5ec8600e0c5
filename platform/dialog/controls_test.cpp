// The control models and the window calls, held to the platform's answers:
// sorted and unsorted insertion, item data, selection, notifications only
// for the user's changes, and the message loop's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/test_dialog.h"

namespace dlghost_test {

// What RecordingDialogProc was sent, in order of arrival. CreateTestDialog empties it, so each
// test that makes a dialog counts from there.
std::vector<Received> g_received;
// Chooses whether WM_CLOSE destroys the dialog or is only recorded and left unhandled.
bool g_closeDestroys = false;

namespace {

// The class names differ in letter case, so the tests also depend on their being matched without
// it. The group box has the id -1, which the dialog procedure must get back as a negative number.
const dlghost::ControlTemplate kControls[] = {
    {"", 0, kSortedList, "ComboBox", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT | WS_TABSTOP, 0, 10, 10, 100, 80},
    {"", 0, kPlainList, "combobox", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP, 0, 10, 30, 100, 80},
    {"Tick", 0, kCheckBox, "Button", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 50, 100, 10},
    {"Press", 0, kButton, "BUTTON", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 70, 50, 14},
    {"Frame", 0, -1, "Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 5, 5, 120, 90},
};
const dlghost::DialogTemplate kDialogs[] = {
    {kTestDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 130, 100, "Test", 8, "MS Sans Serif",
     kControls, sizeof(kControls) / sizeof(kControls[0])},
};
const dlghost::ResourceSet kResources = {kDialogs, 1, nullptr, 0};
// A namespace-scope object, constructed before the tests run, so that the template can be found
// when one of them creates the dialog.
const dlghost::ResourceRegistration kRegistration(&kResources);

}  // namespace

// Records commands, the close and the destruction. FALSE for the rest leaves them to the dialog's
// default handling.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The id travels in 16 unsigned bits; the cast to short turns 0xFFFF back into -1 instead of
      // 65535.
      g_received.push_back({message, static_cast<short>(LOWORD(wParam)), HIWORD(wParam),
                            reinterpret_cast<HWND>(lParam)});
      return TRUE;
    case WM_CLOSE:
      // Recorded before DestroyWindow, which sends WM_DESTROY while it runs; the other way round
      // the two entries would change places.
      g_received.push_back({message, 0, 0, nullptr});
      if (g_closeDestroys) DestroyWindow(dialog);
      return g_closeDestroys ? TRUE : FALSE;
    case WM_DESTROY:
      g_received.push_back({message, 0, 0, nullptr});
      PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}

// The record is cleared after the reset and before the creation, so it holds only what the new
// dialog receives. The close flag goes back to false here, so a test that wants it true must set
// it after this call.
HWND CreateTestDialog() {
  dlghost::ResetWindowSystem();
  g_received.clear();
  g_closeDestroys = false;
  return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kTestDialog), nullptr, RecordingDialogProc, 0);
}

namespace {

// The index matters to CB_INSERTSTRING alone; CB_ADDSTRING finds its own position.
LRESULT Add(HWND dialog, int id, UINT message, const char* text, WPARAM index = 0) {
  return SendDlgItemMessageA(dialog, id, message, index, reinterpret_cast<LPARAM>(text));
}

// Reads the list back through messages, as a program would, and so checks the count and the texts
// together.
std::vector<std::string> Entries(HWND dialog, int id) {
  std::vector<std::string> entries;
  const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXT is given no length and copies the whole text with its terminator, so entries in
    // these tests must stay below 256 characters.
    char text[256];
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

TEST(ListOrder, ComparesWithoutCaseAndPunctuationBeforeDigitsBeforeLetters) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // A space is compared as a character, but a hyphen or an apostrophe decides only between texts
  // otherwise equal: "co-op" comes after "cook", as "coop" would, and yet before "coop".
  const Case cases[] = {
      {"Alpha", "alpha", 0},         {"alpha", "Beta", -1},     {"Primary Sound Driver", "Beta", 1},
      {"Speaker", "Speakers", -1},   {"_x", "1", -1},           {"9", "a", -1},
      {"a b", "ab", -1},             {"co-op", "coop", -1},     {"co-op", "cook", 1},
      {"it's", "its", -1},           {"Z", "\xC9t\xE9", -1},    {"", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dlghost::CompareListText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // The reverse comparison must give the opposite sign, which the binary search of a sorted list
    // relies on.
    EXPECT_EQ(dlghost::CompareListText(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(ComboBox, SortedAdditionReturnsTheSortedPositionAndEqualTextsKeepTheirOrder) {
  HWND dialog = CreateTestDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, "Primary Sound Driver"), 0);
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, "Beta"), 0);
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, "Alpha"), 0);
  // Equal to "Alpha" in the list's order, so it goes behind the entry already there, at 1 and not
  // at 0.
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, "alpha"), 1);
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, "Zeta"), 4);
  EXPECT_EQ(Entries(dialog, kSortedList),
            (std::vector<std::string>{"Alpha", "alpha", "Beta", "Primary Sound Driver", "Zeta"}));
  // Without the sort style the same messages append.
  Add(dialog, kPlainList, CB_ADDSTRING, "b");
  Add(dialog, kPlainList, CB_ADDSTRING, "a");
  EXPECT_EQ(Entries(dialog, kPlainList), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Add(dialog, kSortedList, CB_ADDSTRING, nullptr), CB_ERR);
}

// CB_INSERTSTRING takes the position it is given and does not look at the sort style, so the list
// ends up out of order.
TEST(ComboBox, InsertionAtMinusOneAppendsEvenToASortedList) {
  HWND dialog = CreateTestDialog();
  EXPECT_EQ(Add(dialog, kSortedList, CB_INSERTSTRING, "zz", static_cast<WPARAM>(-1)), 0);
  EXPECT_EQ(Add(dialog, kSortedList, CB_INSERTSTRING, "aa", static_cast<WPARAM>(-1)), 1);
  EXPECT_EQ(Add(dialog, kSortedList, CB_INSERTSTRING, "mm", 1), 1);
  // With three entries, 3 would still append; 4 is the first position refused.
  EXPECT_EQ(Add(dialog, kSortedList, CB_INSERTSTRING, "past", 4), CB_ERR);
  EXPECT_EQ(Entries(dialog, kSortedList), (std::vector<std::string>{"zz", "mm", "aa"}));
}

TEST(ComboBox, ItemDataSelectionAndResetAnswerAsThePlatformDoes) {
  HWND dialog = CreateTestDialog();
  HWND list = GetDlgItem(dialog, kSortedList);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR);
  Add(dialog, kSortedList, CB_ADDSTRING, "b");
  Add(dialog, kSortedList, CB_ADDSTRING, "c");
  EXPECT_EQ(SendMessageA(list, CB_GETITEMDATA, 0, 0), 0);
  // The data is put on "c" at index 1, to be looked for at index 2 once "a" has been added before
  // it.
  EXPECT_NE(SendMessageA(list, CB_SETITEMDATA, 1, 0x1234), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_SETITEMDATA, 2, 1), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_GETITEMDATA, 2, 0), CB_ERR);

  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 1, 0), 1);
  // The chosen entry stays chosen, and keeps its data, as others come before it.
  Add(dialog, kSortedList, CB_ADDSTRING, "a");
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, CB_GETITEMDATA, 2, 0), 0x1234);
  EXPECT_EQ(SendMessageA(list, CB_GETLBTEXTLEN, 2, 0), 1);
  EXPECT_EQ(SendMessageA(list, CB_GETLBTEXTLEN, 3, 0), CB_ERR);

  // An index out of range does more than fail: it also clears the selection, as the next line
  // shows.
  EXPECT_EQ(SendMessageA(list, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR);
  // Selects again, so that the reset has a selection to clear.
  SendMessageA(list, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessageA(list, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(g_received.empty()) << "the program's own changes notify nothing";
}

// A click and a pick stand for the user and notify; CB_ADDSTRING and BM_SETCHECK come from the
// program and must stay silent.
TEST(Controls, OnlyTheUsersChangesNotifyTheDialog) {
  HWND dialog = CreateTestDialog();
  HWND list = GetDlgItem(dialog, kSortedList);
  HWND box = GetDlgItem(dialog, kCheckBox);
  Add(dialog, kSortedList, CB_ADDSTRING, "a");
  Add(dialog, kSortedList, CB_ADDSTRING, "b");
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(g_received.empty());

  EXPECT_TRUE(SendMessageA(list, dlghost::kUserPickEntry, 1, 0));
  // A refused pick neither moves the selection nor notifies, so the record below still has three
  // entries and the selection is still 1.
  EXPECT_FALSE(SendMessageA(list, dlghost::kUserPickEntry, 2, 0)) << "no such entry";
  SendMessageA(box, BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(dialog, kButton), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(dialog, -1), BM_CLICK, 0, 0);  // a group box cannot be pressed

  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].id, kSortedList);
  EXPECT_EQ(g_received[0].code, CBN_SELCHANGE);
  EXPECT_EQ(g_received[0].control, list);
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_received[1].id, kCheckBox);
  EXPECT_EQ(g_received[1].code, BN_CLICKED);
  // The program had ticked the box, so the click took the tick away.
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(g_received[2].id, kButton);
  // A push button keeps no check state and answers unchecked even after a click.
  EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kButton), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST(MessageLoop, PostedMessagesComeBeforeTheQuitAndDestroyedWindowsGetNothing) {
  QuittingFrontEnd frontEnd;
  dlghost::SetFrontEnd(&frontEnd);
  HWND dialog = CreateTestDialog();
  g_closeDestroys = true;
  HWND button = GetDlgItem(dialog, kButton);
  PostMessageA(button, BM_CLICK, 0, 0);
  // The close box: the default handling turns it into WM_CLOSE, whose
  // handler destroys the dialog from inside the dispatch.
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Queued behind the close, so its button is gone when its turn comes. It is still taken from the
  // queue and counted as dispatched, but nothing is recorded for it.
  PostMessageA(button, BM_CLICK, 0, 0);

  MSG message;
  int dispatched = 0;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
    ++dispatched;
  }
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  // The dialog procedure quits with 0 and the front end with 7, so the code tells which of them
  // ended the loop.
  EXPECT_EQ(message.wParam, 0u) << "the code PostQuitMessage gave, not the front end's";
  EXPECT_EQ(dispatched, 3);
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].id, kButton);
  EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(g_received[2].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(button));
  // A handle of a destroyed window is answered, not followed: sending gives 0 and posting gives
  // FALSE.
  EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(dialog, WM_CLOSE, 0, 0));

  // With nothing queued the front end is asked, and here it quits.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_OK), IDOK);
  // A null caption becomes "Error", as on the platform.
  EXPECT_EQ(frontEnd.boxes, (std::vector<std::string>{"Error: text"}));
  // The front end is a local of this test, so its pointer must be withdrawn before it goes out of
  // scope.
  dlghost::SetFrontEnd(nullptr);
}

// The failure must show in all three ways: a null handle, the error code, and no dialog left half
// made.
TEST(Dialogs, AnUnknownTemplateCreatesNothing) {
  dlghost::ResetWindowSystem();
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(12345), nullptr, RecordingDialogProc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_TRUE(dlghost::LiveDialogs().empty());
}

}  // namespace
}  // namespace dlghost_test
