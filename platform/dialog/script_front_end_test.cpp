// The script front end: what it accepts, what it refuses (with the line),
// and how its commands reach the dialog as a user's actions would.
#include "platform/dialog/script_front_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog/excerpt.h"
#include "platform/dialog/test_dialog.h"

namespace dlghost_test {
namespace {

TEST(ScriptParsing, ReadsCommandsAndSkipsCommentsBlankLinesAndCarriageReturns) {
  std::istringstream in(
      "# a comment\n"
      "select driver 0   # trailing comment\n"
      "\r\n"
      "  check on\r\n"
      "check off\n"
      "click ok\n"
      "click cancel\n"
      "close\n"
      "list sound");
  dlghost::Script script;
  std::string error;
  ASSERT_TRUE(dlghost::ParseScript(in, "s.txt", &script, &error)) << error;
  EXPECT_EQ(script.lines, 9);
  const std::vector<dlghost::ScriptCommand>& commands = script.commands;
  ASSERT_EQ(commands.size(), 7u);
  EXPECT_EQ(commands[0].kind, dlghost::ScriptCommand::Kind::kSelect);
  EXPECT_EQ(commands[0].target, "driver");
  EXPECT_EQ(commands[0].position, 0);
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_TRUE(commands[1].on);
  EXPECT_EQ(commands[1].line, 4);
  EXPECT_FALSE(commands[2].on);
  EXPECT_EQ(commands[4].target, "cancel");
  EXPECT_EQ(commands[5].kind, dlghost::ScriptCommand::Kind::kClose);
  EXPECT_EQ(commands[6].kind, dlghost::ScriptCommand::Kind::kList);
  EXPECT_EQ(commands[6].line, 9);
}

TEST(ScriptParsing, RefusesAMalformedLineWithItsNameAndNumber) {
  const struct {
    std::string line;
    std::string fault;
  } cases[] = {
      {"select driver", "expected: select driver|mode|sound POSITION"},
      {"select drivers 1", "expected: select driver|mode|sound POSITION"},
      {"select driver -1", "'-1' is not a position (0, 1, 2, ...)"},
      {"select driver 1x", "'1x' is not a position (0, 1, 2, ...)"},
      {"select mode 9999999999", "'9999999999' is not a position (0, 1, 2, ...)"},
      {"select sound 1 2", "expected: select driver|mode|sound POSITION"},
      {"check", "expected: check on|off"},
      {"check yes", "expected: check on|off"},
      {"click apply", "expected: click ok|cancel"},
      {"close now", "expected: close"},
      {"list", "expected: list driver|mode|sound"},
      {"list all", "expected: list driver|mode|sound"},
      {"Select driver 1", "unknown command 'Select' (select, check, click, close, list, texts, labels, key)"},
      // Words are quoted back short and printable, whatever the file holds.
      {"jump\x01\xFF", "unknown command 'jump\\x01\\xFF' (select, check, click, close, list, texts, labels, key)"},
      {"select mode " + std::string(1000, '7'),
       "'" + std::string(dlghost::kExcerptBytes, '7') + "...' is not a position (0, 1, 2, ...)"},
      // A script that is an endless stream (a device) ends at its first long line.
      {"select mode " + std::string(100000, '7'), "longer than 1024 characters"},
  };
  for (const auto& c : cases) {
    std::istringstream in("list driver\n\n" + c.line + "\nclick ok\n");
    dlghost::Script script;
    std::string error;
    EXPECT_FALSE(dlghost::ParseScript(in, dlghost::kStandardInputName, &script, &error));
    EXPECT_EQ(error, "<stdin>: line 3: " + c.fault);
  }
}

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The front end writes to FILE handles, so temporary files take the place of stdout and
    // stderr; tmpfile opens them for update, which lets Read take the text back from the same
    // handle.
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    dlghost::SetFrontEnd(nullptr);
    std::fclose(out_);
    std::fclose(err_);
  }

  // Runs `script` against the test dialog with two sorted entries and
  // returns whether the front end found the run clean.
  bool Run(const std::string& script, bool closeDestroys = true) {
    HWND dialog = CreateTestDialog();
    g_closeDestroys = closeDestroys;
    // Beta goes in before Alpha so that a position in the script has to follow the sorted order,
    // not the order of adding: 0 is Alpha and 1 is Beta.
    SendDlgItemMessageA(dialog, kSortedList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Beta"));
    SendDlgItemMessageA(dialog, kSortedList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha"));
    std::istringstream in(script);
    dlghost::Script parsed;
    std::string error;
    EXPECT_TRUE(dlghost::ParseScript(in, "run.txt", &parsed, &error)) << error;
    dlghost::ScriptBindings bindings;
    bindings.lists = {{"driver", kSortedList}, {"mode", kPlainList}, {"sound", 99}};
    bindings.buttons = {{"ok", kButton}, {"cancel", kButton}};
    bindings.checkBox = kCheckBox;
    dlghost::ScriptFrontEnd frontEnd(parsed, bindings, out_, err_);
    dlghost::SetFrontEnd(&frontEnd);
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, so comparing with > 0 ends the loop on
    // both.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    // Finish comes after the loop because it reports the lines that were never reached. frontEnd
    // is a local, so it must be uninstalled before this method returns.
    const bool clean = frontEnd.Finish() == dlghost::ScriptOutcome::kClean;
    dlghost::SetFrontEnd(nullptr);
    return clean;
  }

  static std::string Read(std::FILE* file) {
    // Rewinding starts from the first byte and is also what C requires between writing and reading
    // one update stream. c is an int so that a 0xFF byte stays distinct from EOF.
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

TEST_F(ScriptRun, CommandsBecomeTheUsersActionsAndTheEndPressesTheCloseBox) {
  EXPECT_TRUE(Run("list driver\nselect driver 1\ncheck on\ncheck on\nclick ok\nlist mode\n"));
  EXPECT_EQ(Read(out_), "0\tAlpha\n1\tBeta\n");
  // Six commands leave three notifications: the two list commands send none, and the second check
  // on finds the box already ticked. The other two messages come from the close box pressed at the
  // script's end.
  ASSERT_EQ(g_received.size(), 5u);
  EXPECT_EQ(g_received[0].code, CBN_SELCHANGE);
  EXPECT_EQ(g_received[1].id, kCheckBox) << "ticked once: it was already on the second time";
  EXPECT_EQ(g_received[2].id, kButton);
  EXPECT_EQ(g_received[3].message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(g_received[4].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(Read(err_), "");
}

TEST_F(ScriptRun, AMissingEntryStopsTheScriptAndLeavesThroughTheCloseBox) {
  EXPECT_FALSE(Run("select driver 0\nselect driver 2\nclick ok\n"));
  EXPECT_EQ(Read(err_), "run.txt: line 2: the driver list has 2 entries, none at position 2\n");
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].code, CBN_SELCHANGE);
  EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_CLOSE)) << "OK was never pressed";
}

TEST_F(ScriptRun, LinesLeftWhenTheDialogHasClosedAreReported) {
  EXPECT_FALSE(Run("close\nlist driver\n"));
  EXPECT_EQ(Read(out_), "");
  EXPECT_EQ(Read(err_), "run.txt: line 2: not run: the dialog had already closed\n");
}

TEST_F(ScriptRun, ADialogThatOutlivesTheScriptIsAFaultAtItsEnd) {
  EXPECT_FALSE(Run("list driver\n# nothing more\n", false));
  EXPECT_EQ(Read(err_), "run.txt: line 2: the dialog did not close from its close box\n");
}

TEST_F(ScriptRun, MessageBoxesArePrintedAndAnsweredOk) {
  // A null owner and an empty script are enough here: the box is answered without a command being
  // read.
  dlghost::ScriptFrontEnd frontEnd({}, {}, out_, err_);
  EXPECT_EQ(frontEnd.ShowMessageBox(nullptr, "Not all target selected!", "Setup Info!", MB_OK), IDOK);
  EXPECT_EQ(Read(out_), "MessageBox \"Setup Info!\": Not all target selected!\n");
}

}  // namespace
}  // namespace dlghost_test
