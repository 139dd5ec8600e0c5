/*
 * Shows a dialog in a text terminal with curses and turns keys and clicks into messages for it.
 * AwaitInput draws and reads one key at a time until a key posts a message, then returns so the
 * program's own loop can dispatch it. Each draw also refits the shared layout that the mouse tests
 * use, so drawing must come before key handling. An open list is kept here as a handle, a
 * highlight and a scroll offset until an entry is picked or the list is dismissed. Open must
 * succeed first: without a screen, waiting quits the program and message boxes answer OK.
 */
#include "platform/dialog/terminal_front_end.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include "platform/bmp_image.h"
#include "platform/dialog/resources.h"
#include "platform/dialog/terminal_layout.h"
#include "platform/linux/utf8_text.h"
#include "platform/dialog/windows_1252.h"

namespace dlghost {
namespace {

constexpr int kEscape = 27;

// A text the program handed over through the wide calls, which the host
// keeps in UTF-8 (wide_text.h), as the characters it stands for; false for
// a text that is no valid UTF-8 or is ASCII alone. A Windows-1252 text of
// letters with accents is almost never valid UTF-8 as well.
bool DecodeWideText(const std::string& text, std::wstring* decoded) {
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
  // for ASCII. An empty text counts as ASCII too and returns false.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return false;
  }
  // Decoding goes into a local, so *decoded is left untouched when the text turns out not to be
  // UTF-8.
  std::wstring characters;
  if (!host::AppendWideFromUtf8(text.data(), text.size(), &characters)) return false;
  decoded->swap(characters);
  return true;
}

// The program's texts are single-byte ANSI (Windows-1252), or UTF-8 where
// they came through the wide calls; the terminal gets the same characters
// in its own encoding, or '?' where it has none.
std::wstring ToScreenText(const std::string& ansi, bool unicode) {
  std::wstring text;
  if (DecodeWideText(ansi, &text)) {
    for (wchar_t& c : text) {
      // Control characters must not reach curses as they are: a newline or tab would move the
      // cursor and spoil the row being drawn.
      if (c < 0x20 || (!unicode && c >= 0x7F)) c = L'?';
    }
    return text;
  }
  // From 0xA0 up, Windows-1252 and Unicode share their numbers, so 0xE9 is copied as U+00E9. Bytes
  // 0x80 to 0x9F differ and go through the table, where a 0 entry means no character and leaves
  // '?'.
  for (unsigned char c : ansi) {
    wchar_t wide = L'?';
    if (c >= 0x20 && c < 0x7F) {
      wide = c;
    } else if (unicode && c >= 0x80 && c < 0xA0 && kCp1252From80[c - 0x80] != 0) {
      wide = kCp1252From80[c - 0x80];
    } else if (unicode && c >= 0xA0) {
      wide = c;
    }
    text += wide;
  }
  return text;
}

}  // namespace

class TerminalScreen {
 public:
  explicit TerminalScreen(SCREEN* screen) : screen_(screen) {
    // A multi-byte locale is taken as able to show more than ASCII. MB_CUR_MAX follows the current
    // locale, so setlocale must have run before this constructor.
    unicode_ = MB_CUR_MAX > 1;
    // Keys arrive at once and without echo. nonl makes Enter arrive as '\r', though the key
    // handlers take '\n' as well, and keypad turns the escape sequences of arrows and function
    // keys into single KEY_ codes.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    // With keypad on, curses holds back an Esc to see whether a key sequence follows; 25
    // milliseconds keeps the Esc key from feeling slow.
    set_escdelay(25);
    curs_set(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr);
    // No time is spent on pairing a press with its release, so a press is reported immediately.
    mouseinterval(0);
    if (has_colors()) {
      start_color();
      use_default_colors();
      // Pair 0 is reserved by curses, so colour n uses pair n + 1; DrawPicture counts the same
      // way. The -1 stands for the terminal's own background and is valid because
      // use_default_colors came first.
      for (short colour = 0; colour < 8; ++colour) init_pair(static_cast<short>(colour + 1), colour, -1);
      colours_ = true;
    }
  }

  ~TerminalScreen() {
    // endwin gives the terminal back its normal modes and needs the screen, so it comes before
    // delscreen frees it.
    endwin();
    delscreen(screen_);
  }

  void AwaitInput() {
    for (;;) {
      DialogWindow* dialog = VisibleDialog();
      if (dialog == nullptr) {
        // Nothing on the screen that the user could act on.
        PostQuitMessage(1);
        return;
      }
      // Redrawing on each pass shows changes that posted no message, such as a moved highlight or
      // a resized terminal. It also sets fits_ and layout_, on which the key handling below
      // depends.
      Draw(*dialog);
      refresh();
      const int key = getch();
      if (key == ERR) continue;
      // With no controls on the screen, other keys would act on things the user cannot see, so Esc
      // alone is taken, as a press of the close box.
      if (!fits_) {
        if (key == kEscape) {
          PostMessageA(dialog->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
          return;
        }
        continue;
      }
      // True means a message was posted and the program's loop has to run; false means that at
      // most the screen state changed, so the loop draws again.
      if (dropped_ != nullptr ? DropDownKey(*dialog, key) : DialogKey(*dialog, key)) return;
    }
  }

  // Runs its own loop and posts nothing, so the dialog behind it gets no input until the box is
  // answered. That dialog is redrawn each time without its open list.
  int MessageBox(const std::string& text, const std::string& caption) {
    for (;;) {
      DialogWindow* dialog = VisibleDialog();
      erase();
      if (dialog != nullptr) DrawDialogOnly(*dialog);
      const Rect button = DrawMessageBox(text, caption);
      refresh();
      const int key = getch();
      if (key == '\r' || key == '\n' || key == KEY_ENTER || key == ' ' || key == kEscape) {
        return IDOK;
      }
      MEVENT event;
      if (key == KEY_MOUSE && getmouse(&event) == OK && button.Contains(event.y, event.x)) {
        return IDOK;
      }
    }
  }

 private:
  static DialogWindow* VisibleDialog() {
    for (DialogWindow* dialog : LiveDialogs()) {
      if (dialog->visible) return dialog;
    }
    return nullptr;
  }

  // Writes at most width characters. A width of zero or less draws nothing, so callers can pass
  // differences such as width - 4 for narrow controls.
  void Put(int row, int column, const std::string& text, int width, attr_t attributes = A_NORMAL) {
    if (width <= 0) return;
    std::wstring screenText = ToScreenText(text, unicode_);
    if (static_cast<int>(screenText.size()) > width) screenText.resize(static_cast<size_t>(width));
    attron(attributes);
    mvaddnwstr(row, column, screenText.c_str(), static_cast<int>(screenText.size()));
    attroff(attributes);
  }

  void Fill(int row, int left, int right, attr_t attributes) {
    attron(attributes);
    for (int column = left; column <= right; ++column) mvaddch(row, column, ' ');
    attroff(attributes);
  }

  // All four edges of a Rect are cells inside it. For left 0 and right 9 the horizontal line has 8
  // cells, columns 1 to 8, and the corners fill 0 and 9.
  void Box(const Rect& rect) {
    mvhline(rect.top, rect.left + 1, ACS_HLINE, rect.right - rect.left - 1);
    mvhline(rect.bottom, rect.left + 1, ACS_HLINE, rect.right - rect.left - 1);
    mvvline(rect.top + 1, rect.left, ACS_VLINE, rect.bottom - rect.top - 1);
    mvvline(rect.top + 1, rect.right, ACS_VLINE, rect.bottom - rect.top - 1);
    mvaddch(rect.top, rect.left, ACS_ULCORNER);
    mvaddch(rect.top, rect.right, ACS_URCORNER);
    mvaddch(rect.bottom, rect.left, ACS_LLCORNER);
    mvaddch(rect.bottom, rect.right, ACS_LRCORNER);
  }

  // Repairs the focus as well as reading it: a handle that no longer leads to a child of this
  // dialog is replaced by the first tab stop, or by null when there is none.
  Window* Focused(DialogWindow& dialog) {
    Window* focused = LookUp(dialog.focus);
    if (focused == nullptr || focused->parent != &dialog) {
      const std::vector<Window*> stops = TabStops(dialog);
      focused = stops.empty() ? nullptr : stops.front();
      dialog.focus = focused != nullptr ? focused->handle : nullptr;
    }
    return focused;
  }

  // A key as the keyboard sends it, to the focused control; the program's
  // dialog manager decides what it does.
  bool Key(DialogWindow& dialog, WPARAM key, bool shift = false) {
    // With nothing to hold the focus, the key goes to the dialog itself, so Esc and Enter still
    // reach it.
    Window* focused = Focused(dialog);
    PostKeyStroke(focused != nullptr ? focused->handle : dialog.handle, key, shift);
    return true;
  }

  void DrawDialogOnly(DialogWindow& dialog) {
    fits_ = layout_.Fit(dialog, LINES, COLS);
    if (!fits_) {
      const std::vector<std::string> lines = Wrap(
          "The " + dialog.text + " dialog needs a terminal of at least " +
              std::to_string(layout_.minColumns()) + " x " + std::to_string(layout_.minLines()) +
              " characters; this one is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
              ". Enlarge it, or press Esc to close the dialog.",
          static_cast<size_t>(std::max(1, COLS)));
      for (size_t i = 0; i < lines.size(); ++i) Put(static_cast<int>(i), 0, lines[i], COLS);
      return;
    }
    const Rect& frame = layout_.frame();
    Box(frame);
    // The title bar covers the top edge that Box has just drawn, so it must come after it. The
    // title text stops five columns short: in a frame from 0 to 39 it may fill columns 1 to 34,
    // which leaves room for the close box.
    Fill(frame.top, frame.left, frame.right, A_REVERSE);
    Put(frame.top, frame.left + 1, " " + dialog.text, frame.right - frame.left - 5, A_REVERSE | A_BOLD);
    const Rect close = layout_.CloseBox();
    Put(close.top, close.left, "[X]", 3, A_REVERSE | A_BOLD);

    Window* focused = Focused(dialog);
    // Group boxes first: the controls inside them are drawn over their frames.
    for (Window* child : dialog.children) {
      if (child->visible && IsGroupBox(*child)) DrawControl(*child, false);
    }
    for (Window* child : dialog.children) {
      if (child->visible && !IsGroupBox(*child)) DrawControl(*child, child == focused);
    }
  }

  void Draw(DialogWindow& dialog) {
    erase();
    DrawDialogOnly(dialog);
    if (fits_ && dropped_ != nullptr) DrawDropDown();
  }

  void DrawControl(const Window& control, bool focused) {
    const Rect rect = layout_.Place(control);
    const int width = rect.right - rect.left + 1;
    const attr_t focus = focused ? A_REVERSE : A_NORMAL;
    const std::string text = WithoutAccessKeyMarks(control.text);
    // The order of these tests matters: a check box is itself a Button and a picture a
    // StaticControl, so both must be recognised before the general button and static cases.
    if (IsGroupBox(control)) {
      Box(rect);
      Put(rect.top, rect.left + 2, " " + text + " ", width - 4);
    } else if (control.kind == WindowKind::kComboBox) {
      const ComboBox& list = static_cast<const ComboBox&>(control);
      const std::string chosen =
          list.selection() >= 0 ? list.items()[static_cast<size_t>(list.selection())].text : "";
      Fill(rect.top, rect.left, rect.right, focus | A_UNDERLINE);
      Put(rect.top, rect.left, chosen, width - 3, focus | A_UNDERLINE);
      Put(rect.top, rect.right - 2, "[v]", 3, focus | A_BOLD);
    } else if (IsCheckBox(control)) {
      const bool ticked = static_cast<const Button&>(control).check() == BST_CHECKED;
      Put(rect.top, rect.left, ticked ? "[x]" : "[ ]", 3, A_BOLD);
      Put(rect.top, rect.left + 4, text, width - 4, focus);
    } else if (control.kind == WindowKind::kButton) {
      Fill(rect.top, rect.left, rect.right, focus);
      Put(rect.top, rect.left, "[", 1, focus | A_BOLD);
      Put(rect.top, rect.right, "]", 1, focus | A_BOLD);
      const int textWidth = std::min(static_cast<int>(text.size()), width - 2);
      // The text is centred between the brackets: in a button 12 wide, a text of 2 starts 5
      // columns in.
      Put(rect.top, rect.left + (width - textWidth) / 2, text, textWidth, focus | A_BOLD);
    } else if (IsPicture(control)) {
      DrawPicture(control, rect);
    } else if (control.kind == WindowKind::kStatic) {
      const int textWidth = std::min(static_cast<int>(text.size()), width);
      int left = rect.left;
      // The mask strips the other style bits before the alignment is compared. With width 20 and a
      // text of 6, centred text moves right by 7 and right-aligned text by 14; other types stay at
      // the left.
      if ((control.style & SS_TYPEMASK) == SS_CENTER) left += (width - textWidth) / 2;
      if ((control.style & SS_TYPEMASK) == SS_RIGHT) left += width - textWidth;
      Put(rect.top, left, text, textWidth);
    }
  }

  // A picture drawn with characters of its brightness, in the nearest of the
  // terminal's eight colours where it has them.
  void DrawPicture(const Window& control, const Rect& rect) {
    const BitmapResource* resource =
        FindBitmap(static_cast<const StaticControl&>(control).ShownBitmapResource());
    bmp::Image image;
    const char* reason = nullptr;
    if (resource == nullptr || !bmp::DecodeBmp(resource->bytes, resource->bytes + resource->size,
                                               bmp::kMaxResourceSide, &image, &reason)) {
      return;
    }
    static const char kRamp[] = " .:-=+*#%@";
    const int rows = rect.bottom - rect.top + 1;
    const int columns = rect.right - rect.left + 1;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // Each cell averages the block of pixels it covers: an image 100 wide on 40 columns gives
        // column 1 the pixels 2 to 4. When the image is smaller than the area, the max keeps one
        // pixel per cell, so count is never 0 in the divisions below.
        const int x0 = column * image.width / columns;
        const int x1 = std::max(x0 + 1, (column + 1) * image.width / columns);
        const int y0 = row * image.height / rows;
        const int y1 = std::max(y0 + 1, (row + 1) * image.height / rows);
        long red = 0, green = 0, blue = 0, count = 0;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            const bmp::Rgb& pixel = image.At(x, y);
            red += pixel.red;
            green += pixel.green;
            blue += pixel.blue;
            ++count;
          }
        }
        red /= count;
        green /= count;
        blue /= count;
        // The weights add up to 1000, so brightness stays within 0 to 255 and the index below
        // within the ramp's ten characters: 0 gives the space, 128 gives index 4 and 255 gives
        // '@'.
        const long brightness = (red * 299 + green * 587 + blue * 114) / 1000;
        const char shade = kRamp[brightness * 9 / 255];
        attr_t attributes = A_NORMAL;
        if (colours_) {
          // For an average of 200, 120, 40 the strongest channel is 200; red and green doubled
          // exceed it and blue at 80 does not, so the cell is red plus green, which is yellow, and
          // bold because 200 is above 160.
          const long top = std::max({red, green, blue, 1L});
          // Channels near the strongest one make up the colour.
          const short colour = static_cast<short>((red * 2 > top ? COLOR_RED : 0) |
                                                  (green * 2 > top ? COLOR_GREEN : 0) |
                                                  (blue * 2 > top ? COLOR_BLUE : 0));
          attributes = COLOR_PAIR(colour + 1) | (top > 160 ? A_BOLD : A_NORMAL);
        }
        attron(attributes);
        mvaddch(rect.top + row, rect.left + column, static_cast<chtype>(shade));
        attroff(attributes);
      }
    }
  }

  // The open list of the dropped combo box: a frame under its field (or above
  // it when the screen ends), as many entries as fit, the highlighted one
  // shown in reverse.
  Rect DropDownFrame(int* visible) const {
    const Window* control = LookUp(dropped_);
    const ComboBox* list = static_cast<const ComboBox*>(control);
    const int count = static_cast<int>(list->items().size());
    // The qualifier is needed because this method hides the free function of the same name.
    // *visible receives how many entries fit.
    return dlghost::DropDownFrame(layout_.Place(*control), layout_.Row(control->y + control->height), count,
                                  list->DroppedWidth(), LINES, COLS, visible);
  }

  void DrawDropDown() {
    const ComboBox* list = static_cast<const ComboBox*>(LookUp(dropped_));
    int visible = 0;
    const Rect frame = DropDownFrame(&visible);
    const int count = static_cast<int>(list->items().size());
    // Scrolls just far enough to keep the highlight in view. With 5 visible rows and highlight 7,
    // an offset of 0 becomes 3 and shows entries 3 to 7; moving up to highlight 2 then lowers it
    // to 2.
    scroll_ = std::clamp(scroll_, std::max(0, highlight_ - visible + 1), std::max(0, highlight_));
    for (int row = frame.top; row <= frame.bottom; ++row) Fill(row, frame.left, frame.right, A_NORMAL);
    Box(frame);
    for (int i = 0; i < visible && scroll_ + i < count; ++i) {
      const int index = scroll_ + i;
      const attr_t attributes = index == highlight_ ? A_REVERSE : A_NORMAL;
      Fill(frame.top + 1 + i, frame.left + 1, frame.right - 1, attributes);
      Put(frame.top + 1 + i, frame.left + 1, list->items()[static_cast<size_t>(index)].text,
          frame.right - frame.left - 1, attributes);
    }
    // The marks on the frame tell the user that entries lie above or below the part shown.
    if (scroll_ > 0) Put(frame.top, frame.right - 2, "^", 1, A_BOLD);
    if (scroll_ + visible < count) Put(frame.bottom, frame.right - 2, "v", 1, A_BOLD);
  }

  Rect DrawMessageBox(const std::string& text, const std::string& caption) {
    const MessageBoxLayout box = LayOutMessageBox(text, caption, LINES, COLS);
    const Rect& frame = box.frame;
    const int width = frame.right - frame.left + 1;
    for (int row = frame.top; row <= frame.bottom; ++row) Fill(row, frame.left, frame.right, A_NORMAL);
    Box(frame);
    Fill(frame.top, frame.left, frame.right, A_REVERSE);
    Put(frame.top, frame.left + 1, " " + caption, width - 2, A_REVERSE | A_BOLD);
    for (size_t i = 0; i < box.lines.size(); ++i) {
      Put(frame.top + 2 + static_cast<int>(i), frame.left + 2, box.lines[i], width - 4);
    }
    Put(box.button.top, box.button.left, "[  OK  ]", 8, A_REVERSE | A_BOLD);
    // The button's place goes back to MessageBox, which tests clicks against the box as last
    // drawn.
    return box.button;
  }

  // Starts at the current selection, or at entry 0 when there is none. The scroll offset may start
  // at 0 because DrawDropDown brings the highlight into view.
  void OpenDropDown(const ComboBox& list) {
    dropped_ = list.handle;
    highlight_ = std::max(0, list.selection());
    scroll_ = 0;
  }

  // The user picks an entry; true as the message is posted.
  static bool Pick(const ComboBox& list, int position) {
    // Guards Enter on an empty list, where the highlight is 0 but no entry exists; nothing is
    // posted then.
    if (position < 0 || position >= static_cast<int>(list.items().size())) return false;
    PostMessageA(list.handle, kUserPickEntry, static_cast<WPARAM>(position), 0);
    return true;
  }

  static bool Press(const Window& control) {
    // The click is posted, not sent, so the program handles it from its own loop after AwaitInput
    // has returned.
    PostMessageA(control.handle, BM_CLICK, 0, 0);
    return true;
  }

  // A key with no list open; true when it posted a message.
  bool DialogKey(DialogWindow& dialog, int key) {
    switch (key) {
      case '\t':
        return Key(dialog, VK_TAB);
      case KEY_BTAB:
        return Key(dialog, VK_TAB, true);
      case kEscape:
        return Key(dialog, VK_ESCAPE);
      case '\r':
      case '\n':
      case KEY_ENTER:
        return Key(dialog, VK_RETURN);
      case KEY_UP:
        return Key(dialog, VK_UP);
      case KEY_DOWN:
        return Key(dialog, VK_DOWN);
      case KEY_MOUSE:
        return DialogClick(dialog);
      default:
        break;
    }
    // Space depends on the focus: on a combo box it opens the list here and posts nothing,
    // elsewhere it goes to the control as a keystroke. Other keys that reach this point post
    // nothing.
    Window* focused = Focused(dialog);
    if (focused != nullptr && focused->kind == WindowKind::kComboBox) {
      // The platform opens a list with F4; Space is easier to find.
      if (key == ' ' || key == KEY_F(4)) OpenDropDown(*static_cast<ComboBox*>(focused));
      return false;
    }
    return key == ' ' && Key(dialog, VK_SPACE);
  }

  bool DialogClick(DialogWindow& dialog) {
    MEVENT event;
    if (getmouse(&event) != OK || (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) == 0) return false;
    if (layout_.CloseBox().Contains(event.y, event.x)) {
      PostMessageA(dialog.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    }
    // Tab stops alone react to clicks. The focus moves to the one hit before it acts, and a list
    // that opens returns false because it needs a redraw, not a message.
    for (Window* child : TabStops(dialog)) {
      if (!layout_.Place(*child).Contains(event.y, event.x)) continue;
      dialog.focus = child->handle;
      if (child->kind == WindowKind::kComboBox) {
        OpenDropDown(*static_cast<ComboBox*>(child));
        return false;
      }
      if (child->kind == WindowKind::kButton) return Press(*child);
      return false;
    }
    return false;
  }

  // A key while a list is open; true when it posted a message.
  bool DropDownKey(DialogWindow& dialog, int key) {
    const ComboBox* list = static_cast<const ComboBox*>(LookUp(dropped_));
    if (list == nullptr) {
      dropped_ = nullptr;
      return false;
    }
    const int count = static_cast<int>(list->items().size());
    int visible = 0;
    const Rect frame = DropDownFrame(&visible);
    switch (key) {
      case KEY_DOWN:
        // The inner max keeps the highlight at 0 in an empty list, where count - 1 would be -1.
        highlight_ = std::min(highlight_ + 1, std::max(0, count - 1));
        return false;
      case KEY_UP:
        highlight_ = std::max(highlight_ - 1, 0);
        return false;
      case KEY_NPAGE:
        highlight_ = std::min(highlight_ + visible, std::max(0, count - 1));
        return false;
      case KEY_PPAGE:
        highlight_ = std::max(highlight_ - visible, 0);
        return false;
      case KEY_HOME:
        highlight_ = 0;
        return false;
      case KEY_END:
        highlight_ = std::max(0, count - 1);
        return false;
      case '\r':
      case '\n':
      case KEY_ENTER:
      case ' ':
        // The list closes before the pick, so it is gone from the next draw even if no entry could
        // be picked.
        dropped_ = nullptr;
        return Pick(*list, highlight_);
      case '\t':
      case KEY_BTAB:
        dropped_ = nullptr;
        return Key(dialog, VK_TAB, key == KEY_BTAB);
      case kEscape:
      case KEY_F(4):
        // Dismissing the list leaves the selection as it was, since the highlight has not been
        // sent to the control.
        dropped_ = nullptr;
        return false;
      case KEY_MOUSE: {
        MEVENT event;
        if (getmouse(&event) != OK || (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) == 0) {
          return false;
        }
        dropped_ = nullptr;
        if (event.y > frame.top && event.y < frame.bottom && event.x > frame.left && event.x < frame.right) {
          // Entries start one row under the frame's top edge: with the top at row 5 and an offset
          // of 3, a click on row 7 picks entry 4. A click on the frame or outside closes the list
          // and is not passed to the control beneath.
          return Pick(*list, scroll_ + event.y - frame.top - 1);
        }
        return false;
      }
      default:
        return false;
    }
  }

  SCREEN* screen_;
  DialogLayout layout_;
  bool fits_ = false;
  bool unicode_ = false;
  bool colours_ = false;
  // Null while no list is open; this is what sends keys to DropDownKey or to DialogKey.
  HWND dropped_ = nullptr;
  int highlight_ = 0;
  // The index of the first entry shown in the open list.
  int scroll_ = 0;
};

TerminalFrontEnd::TerminalFrontEnd() = default;

// Defined here, where TerminalScreen is complete, as deleting it through the unique_ptr requires.
// Closing twice does no harm, because resetting an empty pointer does nothing.
TerminalFrontEnd::~TerminalFrontEnd() { Close(); }

bool TerminalFrontEnd::Open(std::string* error) {
  // Checked before curses starts, so that no terminal control sequences end up in a pipe or file.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    *error = "standard input and output must be a terminal (or use --script FILE)";
    return false;
  }
  const char* terminal = std::getenv("TERM");
  if (terminal == nullptr || terminal[0] == '\0') {
    *error = "TERM is not set, so the terminal is unknown";
    return false;
  }
  // Must precede newterm and the TerminalScreen constructor: curses and MB_CUR_MAX both take the
  // character encoding from the locale.
  std::setlocale(LC_ALL, "");
  // newterm reports an unknown terminal by returning null, where initscr would end the program, so
  // the caller can print the error.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *error = std::string("the terminal type ") + terminal + " is unknown";
    return false;
  }
  screen_ = std::make_unique<TerminalScreen>(screen);
  return true;
}

void TerminalFrontEnd::Close() { screen_.reset(); }

void TerminalFrontEnd::AwaitInput() {
  if (screen_ == nullptr) {
    // Without a screen no input can ever come, so the program's loop is told to end with code 1
    // instead of waiting.
    PostQuitMessage(1);
    return;
  }
  screen_->AwaitInput();
}

int TerminalFrontEnd::ShowMessageBox(HWND, const std::string& text, const std::string& caption,
                                     UINT) {
  return screen_ == nullptr ? IDOK : screen_->MessageBox(text, caption);
}

}  // namespace dlghost
