/*
 * Checks the layout arithmetic cell by cell, without a terminal. Most cases sit in tables of input
 * and expected cells, and their loops use EXPECT with a label, so one failing row is named and the
 * rest still run. The dialog tests share a fixture whose controls are placed by hand, and lay it
 * out with Fit before asking for rows or cells. The drop-down and message box tests call their
 * functions directly.
 */
#include "platform/dialog/terminal_layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace dlghost {

// This and the comparison below stand in dlghost itself, not in the unnamed namespace, because
// gtest's templates find them by argument-dependent lookup in the namespace of Rect.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "{" << rect.top << ", " << rect.left << ", " << rect.bottom << ", " << rect.right << "}";
}
bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

namespace {

// Blank text still gives one line. Tabs and line breaks count as spaces, and a word exactly as
// long as the width is not cut.
TEST(TerminalLayout, WrapBreaksAtSpacesAndCutsLongWords) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    size_t width;
    Lines lines;
  } cases[] = {
      {"", 10, {""}},
      {"   ", 10, {""}},
      {"one two three", 100, {"one two three"}},
      {"one two three", 7, {"one two", "three"}},
      {"abcd efgh", 4, {"abcd", "efgh"}},
      {"abcd", 4, {"abcd"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 4, {"ab", "abcd", "efgh", "ij"}},
      {"a  b\tc\nd", 3, {"a b", "c d"}},
      {"ab c", 1, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wrap(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
  }
}

// A dialog of 256 x 160 units: a group box holding a list, a picture and a
// button, with edges at 0, 8, 20, 48, 100, 130, 140 and 160 units down.
class DialogFixture : public ::testing::Test {
 protected:
  // The group box adds edges at 8 and 48 and the picture at 100 and 130, while the list and the
  // button add only their tops, 20 and 140. The dialog itself gives 0 and 160.
  DialogFixture() {
    dialog.width = 256;
    dialog.height = 160;
    Place(&group, BS_GROUPBOX, 4, 8, 240, 40);
    Place(&list, 0, 10, 20, 200, 100);
    Place(&picture, SS_BITMAP, 150, 100, 60, 30);
    Place(&button, BS_PUSHBUTTON, 10, 140, 50, 14);
  }

  // The dialog keeps plain pointers to the fixture's own members. The style matters to the layout:
  // IsPicture reads it to tell a bitmap from a text.
  void Place(Window* control, DWORD style, int x, int y, int width, int height) {
    control->style = style;
    control->x = x;
    control->y = y;
    control->width = width;
    control->height = height;
    control->parent = &dialog;
    dialog.children.push_back(control);
  }

  DialogWindow dialog;
  Button group;
  ComboBox list;
  StaticControl picture;
  Button button;
};

// In "&&&x&" the first two marks make one '&', the third belongs to the x, and the last has
// nothing to mark and vanishes.
TEST(TerminalLayout, AccessKeyMarksAreNotShownAndADoubledOneIsAnAmpersand) {
  EXPECT_EQ(WithoutAccessKeyMarks("Ana && the Echoes"), "Ana & the Echoes");
  EXPECT_EQ(WithoutAccessKeyMarks("Ana & the Echoes"), "Ana  the Echoes");
  EXPECT_EQ(WithoutAccessKeyMarks("&OK"), "OK");
  EXPECT_EQ(WithoutAccessKeyMarks("&&&x&"), "&x");
  EXPECT_EQ(WithoutAccessKeyMarks(""), "");
}

TEST_F(DialogFixture, FitsCentredOrSaysWhatWouldFit) {
  // Fills the frame column of the cases that do not fit, where no frame is compared.
  const Rect none;
  const struct {
    int lines, columns;
    bool fits;
    Rect frame;
  } cases[] = {
      // Eight units a line, four a column: 20 lines and 64 columns inside.
      {24, 80, true, {1, 7, 22, 72}},
      {100, 200, true, {39, 67, 60, 132}},
      // Narrower: fewer units a column, down to 40 columns inside.
      {24, 42, true, {1, 0, 22, 41}},
      {24, 41, false, none},
      // Shorter: squeezed down to a line per edge, and a line more.
      {10, 80, true, {0, 7, 9, 72}},
      {9, 80, true, {0, 7, 8, 72}},
      {8, 80, false, none},
  };
  for (const auto& c : cases) {
    DialogLayout layout;
    EXPECT_EQ(layout.Fit(dialog, c.lines, c.columns), c.fits) << c.lines << " x " << c.columns;
    if (c.fits) {
      EXPECT_EQ(layout.frame(), c.frame) << c.lines << " x " << c.columns;
    }
    // The minimum sizes are checked for every case, since Fit sets them whether it succeeds or
    // not: 8 edges and the caption row make 9 lines, 40 columns and two borders make 42.
    EXPECT_EQ(layout.minLines(), 9);
    EXPECT_EQ(layout.minColumns(), 42);
  }
}

TEST_F(DialogFixture, PlacesControlsInCells) {
  DialogLayout layout;
  // ASSERT rather than EXPECT, because Place means nothing after a failed Fit.
  ASSERT_TRUE(layout.Fit(dialog, 24, 80));
  const struct {
    const Window* control;
    Rect cells;
  } cases[] = {
      {&group, {3, 9, 8, 68}},      // down to its bottom edge
      {&list, {5, 11, 5, 60}},      // the closed list: one line
      {&picture, {15, 46, 17, 60}},  // up to the line above its bottom edge
      {&button, {20, 11, 20, 22}},
  };
  // The picture's top, unit 100, is 12.5 lines down and rounds to 13; below the frame's top row 1
  // and its caption that is screen row 15. Its bottom edge, unit 130, lands on row 18, so its last
  // row is 17.
  for (const auto& c : cases) EXPECT_EQ(layout.Place(*c.control), c.cells) << c.control->y;
  EXPECT_EQ(layout.CloseBox(), (Rect{1, 69, 1, 71}));
}

TEST_F(DialogFixture, SqueezedEdgesKeepALineEach) {
  DialogLayout layout;
  // Nine lines is the least this dialog takes, so its eight edges must fall on eight successive
  // rows.
  ASSERT_TRUE(layout.Fit(dialog, 9, 80));
  const int edges[] = {0, 8, 20, 48, 100, 130, 140, 160};
  for (size_t i = 1; i < std::size(edges); ++i) {
    EXPECT_LT(layout.Row(edges[i - 1]), layout.Row(edges[i])) << edges[i];
  }
  // The client area starts under the caption and ends on the bottom border.
  EXPECT_EQ(layout.Row(0), layout.frame().top + 1);
  // Holds because no control reaches below the dialog here, so its height is the last edge.
  EXPECT_EQ(layout.Row(dialog.height), layout.frame().bottom);
}

TEST(TerminalLayout, DropDownOpensBelowOrAboveItsFieldAsWideAsItsEntries) {
  const struct {
    const char* what;
    int fieldTop, count, entryWidth, screenLines, screenColumns;
    int visible;
    Rect frame;
  } cases[] = {
      {"as deep as the template's list", 5, 20, 0, 24, 80, 10, {6, 11, 17, 60}},
      {"short list", 5, 3, 0, 24, 80, 3, {6, 11, 10, 60}},
      {"empty list", 5, 0, 0, 24, 80, 1, {6, 11, 8, 60}},
      {"screen ends: above", 20, 20, 0, 24, 80, 10, {8, 11, 19, 60}},
      {"one entry still fits below", 20, 1, 0, 24, 80, 1, {21, 11, 23, 60}},
      {"little room either way", 5, 20, 0, 12, 80, 4, {6, 11, 11, 60}},
      {"entries narrower than the field", 5, 3, 30, 24, 80, 3, {6, 11, 10, 60}},
      {"wider entries widen it to the right", 5, 3, 60, 24, 80, 3, {6, 11, 10, 72}},
      {"at the screen's edge it moves left", 5, 3, 75, 24, 80, 3, {6, 3, 10, 79}},
      {"never wider than the screen", 5, 3, 200, 24, 80, 3, {6, 0, 10, 79}},
  };
  for (const auto& c : cases) {
    // The field is 50 cells wide, columns 11 to 60, so entries of 30 cells leave the list at that
    // width and entries of 60 make it 62.
    const Rect field{c.fieldTop, 11, c.fieldTop, 60};
    int visible = 0;
    // A list bottom 11 rows below the field leaves room for 10 entries between the borders. With
    // the field on row 20 of 24 only one entry fits below, so a list of 20 opens upwards, from row
    // 8 to row 19.
    EXPECT_EQ(DropDownFrame(field, c.fieldTop + 11, c.count, c.entryWidth, c.screenLines, c.screenColumns,
                            &visible),
              c.frame)
        << c.what;
    EXPECT_EQ(visible, c.visible) << c.what;
  }
}

TEST(TerminalLayout, MessageBoxFitsItsTextAndCentresTheButton) {
  std::string longText;
  // Thirty words of four letters make 149 characters. The box stops at 78 columns, its lines at
  // 74, and 15 words fill one exactly, so two lines result.
  for (int i = 0; i < 30; ++i) longText += i == 0 ? "abcd" : " abcd";
  const struct {
    const char* what;
    std::string text, caption;
    int lines, columns;
    Rect frame, button;
    size_t textLines;
  } cases[] = {
      {"as wide as the text", "Not all target selected!", "Setup", 24, 80, {9, 25, 14, 54}, {13, 36, 13, 43}, 1},
      {"never narrower than 24", "Hi", "X", 24, 80, {9, 28, 14, 51}, {13, 36, 13, 43}, 1},
      {"long text wraps within the screen", longText, "Setup", 24, 80, {8, 1, 14, 78}, {13, 36, 13, 43}, 2},
      {"narrow screen", "Not all target selected!", "Setup", 24, 20, {8, 0, 14, 23}, {13, 8, 13, 15}, 2},
  };
  for (const auto& c : cases) {
    // Text of 24 characters gives a box of 30. On 20 columns the least width, 24, holds instead:
    // lines are 20 wide, the text takes two, and the box starts at column 0.
    const MessageBoxLayout box = LayOutMessageBox(c.text, c.caption, c.lines, c.columns);
    EXPECT_EQ(box.frame, c.frame) << c.what;
    EXPECT_EQ(box.button, c.button) << c.what;
    EXPECT_EQ(box.lines.size(), c.textLines) << c.what;
  }
}

}  // namespace
}  // namespace dlghost
