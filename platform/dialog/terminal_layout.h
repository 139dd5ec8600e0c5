// Where the terminal front end puts things: the dialog's controls in
// character cells, the open list of a drop-down, a message box, and text
// wrapped to a width. Plain arithmetic over the dialog's template and the
// terminal's size, kept apart from drawing so that it can be checked cell
// by cell.
#ifndef PLATFORM_DIALOG_TERMINAL_LAYOUT_H_
#define PLATFORM_DIALOG_TERMINAL_LAYOUT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dialog/window_system.h"

namespace dlghost {

// Character cells from row `top` and column `left` to `bottom` and `right`,
// all inclusive.
struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool Contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};

// Breaks `text` into lines of at most `width` (at least 1) characters, at
// spaces where it can; a word longer than a line is cut. Runs of spaces
// collapse to one. Empty text is one empty line.
std::vector<std::string> Wrap(const std::string& text, size_t width);

// A button's or a text's `text` as the control shows it: "&&" is one '&',
// and a lone '&' marks the access key that follows it, shown without it.
std::string WithoutAccessKeyMarks(const std::string& text);

// The kinds of control the layout and the drawing tell apart.
bool IsGroupBox(const Window& window);
bool IsPicture(const Window& window);
bool IsCheckBox(const Window& window);

// Where dialog units land on the screen. Across, a character is four units,
// as on the platform, or less when the terminal is narrow. Down, a line is
// eight units when the terminal is tall enough; on a shorter one the layout
// is squeezed, but every edge that stands apart in the template (the top of
// a control, the bottom of a group box or picture) keeps a line of its own,
// so nothing is drawn over anything else.
class DialogLayout {
 public:
  // Lays `dialog` out in a terminal of `lines` x `columns`, centred; false
  // when it does not fit, and then minLines() and minColumns() say what
  // would. Row, Column and Place are valid after a Fit that returned true.
  bool Fit(const DialogWindow& dialog, int lines, int columns);

  // The screen row of dialog unit `y` and column of dialog unit `x`.
  int Row(int y) const;
  int Column(int x) const;

  // The cells of a control as it is drawn.
  Rect Place(const Window& window) const;

  // The dialog's frame, its caption the top row.
  const Rect& frame() const { return frame_; }
  // The caption's [X] close box.
  Rect CloseBox() const { return Rect{frame_.top, frame_.right - 3, frame_.top, frame_.right - 1}; }
  int minLines() const { return minLines_; }
  int minColumns() const { return minColumns_; }

 private:
  void AssignRows(double scale);

  std::vector<int> edges_;
  std::vector<int> rows_;  // client line of each edge
  double columnScale_ = 0.25;
  Rect frame_;
  int minLines_ = 0;
  int minColumns_ = 0;
};

// The frame of an open drop-down list of `count` entries under its `field`
// (or above it when the screen of `screenLines` ends first), as deep as the
// list reaches in the template (to row `listBottom`) and the screen allows;
// `*visible` is how many entries it shows, at least 1. It is as wide as the
// field, or as `entryWidth` cells inside its borders where that is more,
// within the `screenColumns` of the screen.
Rect DropDownFrame(const Rect& field, int listBottom, int count, int entryWidth, int screenLines,
                   int screenColumns, int* visible);

// A message box centred on a screen of `lines` x `columns`: its frame with
// the caption on the top row, the text wrapped inside, and the OK button on
// the row above the bottom edge.
struct MessageBoxLayout {
  Rect frame;
  std::vector<std::string> lines;  // the text, from the frame's third row
  Rect button;
};
MessageBoxLayout LayOutMessageBox(const std::string& text, const std::string& caption, int lines,
                                  int columns);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_TERMINAL_LAYOUT_H_
