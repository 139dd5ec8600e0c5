/*
 * Turns a dialog template's units into character cells and wraps text for the terminal. Fit
 * gathers the template's distinct vertical edges, has AssignRows give each a client line at ever
 * smaller scales until the last one fits, then centres the frame. Row, Column and Place only read
 * the edges, rows, scale and frame that Fit stored, so Fit has to succeed first. The drop-down and
 * message box functions keep no state and work from their arguments alone.
 */
#include "platform/dialog/terminal_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace dlghost {
namespace {

constexpr int kMinClientColumns = 40;

}  // namespace

std::string WithoutAccessKeyMarks(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      // The second '&' of a pair is skipped, or it would be read as a mark itself: "&&&x&" gives
      // "&x".
      shown.push_back('&');
      ++i;
    }
  }
  return shown;
}

std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // Pieces are cut off until the rest fits, and that rest can share its line with the next word.
    // A width of 0 would never shorten the word, and the loop would not end.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

bool IsGroupBox(const Window& window) {
  return window.kind == WindowKind::kButton &&
         static_cast<const Button&>(window).type() == Button::Type::kGroupBox;
}
bool IsPicture(const Window& window) {
  return window.kind == WindowKind::kStatic && (window.style & SS_TYPEMASK) == SS_BITMAP;
}
bool IsCheckBox(const Window& window) {
  if (window.kind != WindowKind::kButton) return false;
  const Button::Type type = static_cast<const Button&>(window).type();
  return type == Button::Type::kCheckBox || type == Button::Type::kAutoCheckBox;
}

bool DialogLayout::Fit(const DialogWindow& dialog, int lines, int columns) {
  edges_ = {0, dialog.height};
  for (const Window* child : dialog.children) {
    edges_.push_back(child->y);
    if (IsGroupBox(*child) || IsPicture(*child)) edges_.push_back(child->y + child->height);
  }
  std::sort(edges_.begin(), edges_.end());
  // unique drops only neighbouring equals, so the sort comes first. A duplicate left in would cost
  // a screen line of its own in AssignRows.
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

  minLines_ = static_cast<int>(edges_.size()) + 1;
  minColumns_ = kMinClientColumns + 2;
  for (double scale = 1.0 / 8; ; scale *= 0.9) {
    // At scale 0 the rows are packed as tightly as AssignRows allows, so the loop ends there
    // whether or not they fit.
    if (scale < 0.01) scale = 0;
    AssignRows(scale);
    if (rows_.back() + 2 <= lines || scale == 0) break;
  }
  const int height = rows_.back() + 2;
  columnScale_ = std::min(0.25, static_cast<double>(columns - 2) / std::max(1, dialog.width));
  const int clientColumns = static_cast<int>(std::lround(dialog.width * columnScale_));
  if (height > lines || clientColumns < kMinClientColumns) return false;
  frame_.top = (lines - height) / 2;
  frame_.left = (columns - clientColumns - 2) / 2;
  frame_.bottom = frame_.top + height - 1;
  frame_.right = frame_.left + clientColumns + 1;
  return true;
}

int DialogLayout::Row(int y) const {
  const auto above = std::upper_bound(edges_.begin(), edges_.end(), y);
  if (above == edges_.begin()) return frame_.top + 1 + rows_.front();
  const size_t i = static_cast<size_t>(above - edges_.begin()) - 1;
  int row = rows_[i];
  if (i + 1 < edges_.size()) {
    row += (y - edges_[i]) * (rows_[i + 1] - rows_[i]) / (edges_[i + 1] - edges_[i]);
  }
  return frame_.top + 1 + row;
}

int DialogLayout::Column(int x) const {
  return frame_.left + 1 + static_cast<int>(std::lround(x * columnScale_));
}

Rect DialogLayout::Place(const Window& window) const {
  Rect rect;
  rect.top = Row(window.y);
  rect.left = Column(window.x);
  // The cell where the control's far side lands belongs to its neighbour, hence the - 1; a very
  // narrow control still keeps one cell.
  rect.right = std::max(rect.left, Column(window.x + window.width) - 1);
  rect.bottom = rect.top;
  if (IsGroupBox(window)) rect.bottom = Row(window.y + window.height);
  if (IsPicture(window)) rect.bottom = std::max(rect.top, Row(window.y + window.height) - 1);
  return rect;
}

void DialogLayout::AssignRows(double scale) {
  rows_.clear();
  for (size_t i = 0; i < edges_.size(); ++i) {
    int row = static_cast<int>(std::lround(edges_[i] * scale));
    // Edges that round to the same line are pushed apart, which may push the later ones down too.
    if (i > 0) row = std::max(row, rows_[i - 1] + 1);
    rows_.push_back(row);
  }
}

Rect DropDownFrame(const Rect& field, int listBottom, int count, int entryWidth, int screenLines,
                   int screenColumns, int* visible) {
  const int wanted = std::max(1, listBottom - field.top - 1);
  // The rows under the field, less two for the list's borders; `above` is reckoned likewise.
  const int below = screenLines - field.top - 3;
  const int above = field.top - 2;
  // Opens upwards only when the entries do not all fit below and there is more room above.
  const bool down = below >= std::min(wanted, std::max(count, 1)) || below >= above;
  *visible = std::max(1, std::min({std::max(count, 1), wanted, down ? below : above}));
  Rect frame;
  // Entries sit between the borders. Wider than its field, the list grows to
  // the right, and moves left rather than leave the screen.
  const int fieldWidth = field.right - field.left + 1;
  // The field's width wins even over a narrower screen. With 80 columns, entries of 75 cells make
  // a list of 77, which starts no further right than column 3.
  const int width = std::min(std::max(fieldWidth, entryWidth + 2), std::max(screenColumns, fieldWidth));
  frame.left = std::max(0, std::min(field.left, screenColumns - width));
  frame.right = frame.left + width - 1;
  frame.top = down ? field.top + 1 : field.top - *visible - 2;
  frame.bottom = frame.top + *visible + 1;
  return frame;
}

MessageBoxLayout LayOutMessageBox(const std::string& text, const std::string& caption, int lines,
                                  int columns) {
  // The inner max keeps clamp's upper bound from falling below 24, which clamp requires.
  const int width = std::clamp(std::max(static_cast<int>(text.size()), static_cast<int>(caption.size()) + 2) + 6,
                               24, std::max(24, columns - 2));
  MessageBoxLayout layout;
  layout.lines = Wrap(text, static_cast<size_t>(width - 4));
  Rect& frame = layout.frame;
  frame.top = std::max(0, (lines - static_cast<int>(layout.lines.size()) - 5) / 2);
  frame.left = std::max(0, (columns - width) / 2);
  frame.right = frame.left + width - 1;
  frame.bottom = frame.top + static_cast<int>(layout.lines.size()) + 4;
  layout.button = Rect{frame.bottom - 1, frame.left + (width - 8) / 2, frame.bottom - 1,
                       frame.left + (width - 8) / 2 + 7};
  return layout;
}

}  // namespace dlghost
