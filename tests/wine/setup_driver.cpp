// Drives setup.exe from outside, the way a player does: it finds the Setup
// dialog (the program's dialog with the driver list, whatever its caption)
// and its controls and works them through the controls' own
// messages, and answers the message boxes the program raises. Test-only;
// runs under Wine (or Windows) beside setup.exe.
//
//   setup_driver.exe PROGRAM COMMAND...
//
// Each argument is one command:
//   start                  start PROGRAM in the current folder, wait for its dialog
//   program PATH           the next start runs PATH in place of PROGRAM
//   save NAME              move setup.cfg of the current folder to NAME
//   launch                 start PROGRAM in the current folder as Explorer starts a
//                          console program on a double click (a console of its own),
//                          without waiting for a dialog
//   await                  report the message box the program raises (answered OK)
//                          or its exit, whichever comes first
//   list driver|mode|sound print each entry as POSITION<tab>TEXT
//   select LIST POSITION   pick the entry at POSITION, as the list would
//   pick LIST TEXT         pick the entry that shows TEXT
//   check on|off           click "Enable Sounds" if it is not already so
//   state                  print each list's selection (POSITION<tab>TEXT, -1 for
//                          none) and the box, one line each
//   click ok|cancel        press the button; then report the message box it
//                          raises (answered OK) or the program's exit
//   close                  press the caption's close box; report the exit
//   focus                  print focus<tab>CONTROL<tab>active|inactive: the control
//                          with the keyboard focus (driver, mode, sound, ok, cancel,
//                          check, other, none) and whether the dialog is active
//   dropped LIST           print dropped<tab>W<tab>widest<tab>E<tab>field<tab>F: the
//                          open list's width, its widest entry's, the field's (pixels)
//   field LIST             print field<tab>FIRST<tab>TEXT: the first character the list's
//                          field shows and its text from there, in UTF-8
//   rect                   print the dialog's screen rectangle: X Y WIDTH HEIGHT
//   layout                 print client<tab>W<tab>H (the dialog's client area), then
//                          one line per control: control<tab>ID<tab>CLASS<tab>STYLE
//                          (hex)<tab>LEFT<tab>TOP<tab>RIGHT<tab>BOTTOM in client pixels
//   logo W H               print logo<tab>control<tab>W<tab>H<tab>frame<tab>W<tab>H: the
//                          picture control's client size (which is its bitmap's) and
//                          W x H dialog units in pixels, mapped as the dialog manager does
//   dpi                    print dpi<tab>N: the dots per inch this process sees
//   texts                  print caption<tab>TEXT, then credit<tab>N<tab>TEXT for the
//                          four credit lines from the top down, in UTF-8
//   capture FILE           write the screen, the dialog painted, into FILE (.bmp)
//   logo-pixels            print logopixel<tab>NAME<tab>#RRGGBB for points of the logo's
//                          frame as the screen shows them: left, right (a quarter in from
//                          each side, half way down), top and bottom (half way across, a
//                          twelfth in from each edge)
//   sleep MILLISECONDS     wait, with the dialog left as it is
//   labels                 print ID<tab>TEXT for each control with a text (the picture
//                          control's names its bitmap and is left out), in UTF-8
//   fit TAG                print fit<tab>ID<tab>CLASS<tab>NEEDED_W<tab>NEEDED_H<tab>
//                          ROOM_W<tab>ROOM_H<tab>TEXT<tab>MISSING for the caption (ID
//                          "caption") and each control with a text: the pixels its
//                          text needs in the font the program uses for language TAG,
//                          at this DPI, against the room its rectangle leaves, and
//                          how many of its characters that font has no glyph for (the
//                          caption: how many the system draws as its missing-glyph box)
//
// Reports go to standard output:
//   MessageBox "CAPTION": TEXT  (UTF-8)
//   exited CODE
// Any failure (no window, a timeout, a bad command, a position the list does
// not have, the program still running after the last command) is printed to
// standard error and the driver exits with 1; otherwise with 0.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Resource identifiers of the program under test.
#include "app/dialog_language.h"
#include "app/resource.h"

namespace {

constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kReactionTimeoutMs = 30000;
constexpr DWORD kPollMs = 25;
// How long a picture on the screen must stay the same to count as shown.
constexpr DWORD kSettleMs = 250;

struct Failure {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

void Report(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct ListName {
  const char* name;
  int id;
};

const ListName kLists[] = {
    {"driver", IDC_DRIVER_LIST}, {"mode", IDC_MODE_LIST}, {"sound", IDC_SOUND_LIST}};

int ListId(const std::string& name) {
  for (const ListName& list : kLists) {
    if (name == list.name) return list.id;
  }
  Fail("no list named '" + name + "' (driver, mode, sound)");
}

std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// The program's texts are ANSI; so are the reports.
std::string Narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::vector<char> narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  return narrow.data();
}

std::wstring WideWindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::vector<wchar_t> text(static_cast<size_t>(length) + 2, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  return text.data();
}

// The texts a player reads, in any language.
std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::vector<char> utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  return utf8.data();
}

std::string Utf8Text(HWND window) { return Utf8(WideWindowText(window)); }

class SetupProgram {
 public:
  explicit SetupProgram(std::string path) : path_(std::move(path)) {}

  // The program the next start runs.
  void SetPath(const std::string& path) {
    if (Running()) Fail("program: the program is still running");
    path_ = path;
  }

  ~SetupProgram() {
    if (process_ != nullptr) CloseHandle(process_);
  }

  bool Running() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
  }

  void Start() {
    Spawn("start", 0);
    // The dialog is shown only after its lists are filled, so a visible
    // window is one that is ready for the player.
    dialog_ = WaitFor(kStartTimeoutMs, [this] {
      HWND found = nullptr;
      while ((found = FindWindowExA(nullptr, found, "#32770", nullptr)) != nullptr) {
        if (OwnedByProgram(found) && IsWindowVisible(found) && GetDlgItem(found, IDC_DRIVER_LIST) != nullptr) {
          return found;
        }
      }
      if (!Running()) Fail("start: the program ended without showing its dialog");
      return static_cast<HWND>(nullptr);
    });
    if (dialog_ == nullptr) Fail("start: no visible Setup dialog");
  }

  void Launch() { Spawn("launch", CREATE_NEW_CONSOLE); }

  HWND Dialog() const {
    if (dialog_ == nullptr || !Running()) Fail("the program is not running");
    return dialog_;
  }

  HWND Control(int id) const {
    HWND control = GetDlgItem(Dialog(), id);
    if (control == nullptr) Fail("the dialog has no control " + std::to_string(id));
    return control;
  }

  // Read through the wide message: Wine answers an ANSI CB_GETLBTEXT from
  // another process with wide characters, twice the bytes the length asked
  // for. The wide form is the same on Windows and Wine.
  std::string EntryText(HWND list, LRESULT position) const {
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length == CB_ERR) Fail("no entry at position " + std::to_string(position));
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(text.data()));
    text.back() = L'\0';
    return Narrow(text.data());
  }

  void List(const std::string& name) const {
    HWND list = Control(ListId(name));
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT position = 0; position < count; ++position) {
      Report(std::to_string(position) + "\t" + EntryText(list, position));
    }
  }

  // A control the player clicks takes the focus. The dialog manager of the
  // program's own thread moves it there, as it would for the Tab key.
  void Focus(HWND control) const {
    SendMessageA(Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  }

  // What a list sends its dialog when the player picks an entry.
  void Select(const std::string& name, LRESULT position) const {
    const int id = ListId(name);
    HWND list = Control(id);
    Focus(list);
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    if (position < 0 || position >= count) {
      Fail("select " + name + ": no position " + std::to_string(position) + " among " +
           std::to_string(count));
    }
    if (SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0) != position) {
      Fail("select " + name + ": the list refused position " + std::to_string(position));
    }
    SendMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }

  void Pick(const std::string& name, const std::string& text) const {
    HWND list = Control(ListId(name));
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT position = 0; position < count; ++position) {
      if (EntryText(list, position) == text) {
        Select(name, position);
        return;
      }
    }
    Fail("pick " + name + ": no entry shows '" + text + "'");
  }

  void Check(bool on) const {
    HWND box = Control(IDC_ENABLE_SOUNDS);
    const bool isOn = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (isOn == on) return;
    Focus(box);
    SendMessageA(box, BM_CLICK, 0, 0);
    if ((SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != on) {
      Fail("check: the click did not change \"Enable Sounds\"");
    }
  }

  void State() const {
    for (const ListName& name : kLists) {
      HWND list = Control(name.id);
      const LRESULT position = SendMessageA(list, CB_GETCURSEL, 0, 0);
      Report(std::string(name.name) + "\t" + std::to_string(position) + "\t" +
             (position < 0 ? std::string() : EntryText(list, position)));
    }
    const LRESULT checked = SendMessageA(Control(IDC_ENABLE_SOUNDS), BM_GETCHECK, 0, 0);
    Report("check\t" + std::string(checked == BST_CHECKED ? "on" : "off"));
  }

  // Posted, not sent: while the program shows a message box its dialog
  // procedure does not return, and a sent click would wait for that.
  void Click(int id) {
    Focus(Control(id));
    PostMessageA(Control(id), BM_CLICK, 0, 0);
    AwaitReaction();
  }

  void CloseBox() {
    PostMessageA(Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    AwaitReaction();
  }

  // Which control has the keyboard focus in the program's dialog (the list
  // whose edit field has it counts as the list), and whether the dialog is
  // the active window: what the keys typed next will reach.
  void FocusReport() const {
    DWORD thread = GetWindowThreadProcessId(Dialog(), nullptr);
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(thread, &info)) Fail("focus: no thread information");
    std::string name = "none";
    for (HWND window = info.hwndFocus; window != nullptr; window = GetParent(window)) {
      if (GetParent(window) != Dialog()) continue;
      const int id = GetDlgCtrlID(window);
      name = "other";
      for (const ListName& list : kLists) {
        if (list.id == id) name = list.name;
      }
      if (id == IDC_OK) name = "ok";
      if (id == IDC_CANCEL) name = "cancel";
      if (id == IDC_ENABLE_SOUNDS) name = "check";
      break;
    }
    Report("focus\t" + name + "\t" + (info.hwndActive == Dialog() ? "active" : "inactive"));
  }

  // The open list's width against its widest entry, measured in the font the
  // dialog's template names (a font handle of the program means nothing in
  // this process): the open list must show every entry whole.
  // The font the dialog's template names (8 points, "MS Sans Serif") at the
  // DPI of `context`.
  static HFONT TemplateFont(HDC context) {
    HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(context, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    if (font == nullptr) Fail("no font");
    return font;
  }

  void DroppedWidth(const std::string& name) const {
    HWND list = Control(ListId(name));
    HDC context = GetDC(list);
    if (context == nullptr) Fail("dropped: no device context");
    HFONT font = TemplateFont(context);
    HGDIOBJ previous = SelectObject(context, font);
    LONG widest = 0;
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT position = 0; position < count; ++position) {
      const std::string text = EntryText(list, position);
      SIZE extent = {};
      GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &extent);
      if (extent.cx > widest) widest = extent.cx;
    }
    SelectObject(context, previous);
    DeleteObject(font);
    ReleaseDC(list, context);
    RECT field = {};
    GetWindowRect(list, &field);
    Report("dropped\t" + std::to_string(SendMessageA(list, CB_GETDROPPEDWIDTH, 0, 0)) + "\twidest\t" +
           std::to_string(widest) + "\tfield\t" + std::to_string(field.right - field.left));
  }

  // The list's field as it shows its text: the first character in view,
  // which the field scrolls to, and the text from it.
  void Field(const std::string& name) const {
    HWND list = Control(ListId(name));
    // The field is the list's edit control (CB_GETCOMBOBOXINFO, which names
    // it, takes a pointer this process cannot hand to the program's).
    HWND field = FindWindowExW(list, nullptr, L"Edit", nullptr);
    if (field == nullptr) Fail("field: the list has no field");
    // The program may still have a message of its own to handle after the
    // choice: the field is read until it stays the same a while.
    LRESULT first = SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kReactionTimeoutMs;) {
      Sleep(kSettleMs);
      const LRESULT now = SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0);
      if (now == first) break;
      first = now;
    }
    // GetWindowText of another process's control gives no edit's text.
    const LRESULT length = SendMessageW(field, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> buffer(static_cast<size_t>(length < 0 ? 0 : length) + 2, L'\0');
    SendMessageW(field, WM_GETTEXT, static_cast<WPARAM>(buffer.size() - 1), reinterpret_cast<LPARAM>(buffer.data()));
    const std::wstring text = buffer.data();
    const size_t from = first < 0 ? 0 : std::min(static_cast<size_t>(first), text.size());
    Report("field\t" + std::to_string(first) + "\t" + Utf8(text.substr(from)));
  }

  void Rect() const {
    RECT rect = {};
    if (!GetWindowRect(Dialog(), &rect)) Fail("rect: no window rectangle");
    Report(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
           std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top));
  }

  // Every control's rectangle in the dialog's client coordinates, so that a
  // control cut off by the dialog's edge or lying over another shows.
  void Layout() const {
    RECT client = {};
    if (!GetClientRect(Dialog(), &client)) Fail("layout: no client rectangle");
    Report("client\t" + std::to_string(client.right) + "\t" + std::to_string(client.bottom));
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      RECT rect = {};
      GetWindowRect(child, &rect);
      MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&rect), 2);
      char style[16];
      std::snprintf(style, sizeof(style), "%08lX",
                    static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)));
      Report("control\t" + std::to_string(GetDlgCtrlID(child)) + "\t" + ClassName(child) + "\t" +
             style + "\t" + std::to_string(rect.left) + "\t" + std::to_string(rect.top) + "\t" +
             std::to_string(rect.right) + "\t" + std::to_string(rect.bottom));
    }
  }

  void Texts() const {
    Report("caption\t" + Utf8Text(Dialog()));
    // The credit lines have no identifier: they are found by their place in
    // the template, as the program finds them.
    const int credits[] = {ITEM_CREDIT1, ITEM_CREDIT2, ITEM_CREDIT3, ITEM_CREDIT4};
    for (int i = 0; i < 4; ++i) {
      HWND line = GetWindow(Dialog(), GW_CHILD);
      for (int place = 0; place < credits[i] && line != nullptr; ++place) line = GetWindow(line, GW_HWNDNEXT);
      if (line == nullptr) Fail("texts: no credit line " + std::to_string(i + 1));
      Report("credit\t" + std::to_string(i + 1) + "\t" + Utf8Text(line));
    }
  }

  // The logo as the screen shows it, read from the screen: the program's
  // bitmap and device contexts mean nothing in this process.
  void LogoPixels() const {
    HWND logo = LogoControl();
    RECT client = {};
    GetClientRect(logo, &client);
    AwaitPainted();
    const struct {
      const char* name;
      LONG x, y;
    } points[] = {{"left", client.right / 4, client.bottom / 2},
                  {"right", client.right * 3 / 4, client.bottom / 2},
                  {"top", client.right / 2, client.bottom / 12},
                  {"bottom", client.right / 2, client.bottom * 11 / 12}};
    // The program's window reaches the screen some time after it painted:
    // the points are read until two readings a while apart agree.
    std::vector<COLORREF> previous, now;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kReactionTimeoutMs;) {
      HDC screen = GetDC(nullptr);
      if (screen == nullptr) Fail("logo-pixels: no screen");
      now.clear();
      for (const auto& point : points) {
        POINT at = {point.x, point.y};
        ClientToScreen(logo, &at);
        now.push_back(GetPixel(screen, at.x, at.y));
      }
      ReleaseDC(nullptr, screen);
      if (now == previous) break;
      previous = now;
      Sleep(kSettleMs);
    }
    for (size_t i = 0; i < now.size(); ++i) {
      char text[16];
      std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(now[i]), GetGValue(now[i]), GetBValue(now[i]));
      Report(std::string("logopixel\t") + points[i].name + "\t" + text);
    }
  }

  // The dialog shows itself before it has painted: its whole window is
  // painted now, and the program has handled every message before an empty
  // one this sends.
  void AwaitPainted() const {
    RedrawWindow(Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(Dialog(), WM_NULL, 0, 0, SMTO_BLOCK, kReactionTimeoutMs, &ignored)) {
      Fail("the dialog does not answer");
    }
  }

  // The whole screen as a 24-bit bitmap file, for a picture of the dialog.
  void Capture(const std::string& file) const {
    AwaitPainted();
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD rowBytes = ((static_cast<DWORD>(width) * 24 + 31) / 32) * 4;
    const DWORD size = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
    header.bfSize = header.bfOffBits + size;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out != nullptr) {
      std::fwrite(&header, sizeof(header), 1, out);
      std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
      std::fwrite(bits, 1, size, out);
      std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Report("captured\t" + std::to_string(width) + "\t" + std::to_string(height));
  }

  HWND LogoControl() const {
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
    }
    Fail("logo: no picture control");
  }

  // The picture control's size against its frame: W x H dialog units of
  // the template, mapped with the base units of the font the template names
  // at this process's DPI, as the dialog manager maps them. A picture
  // control takes the size of the bitmap it shows (the bitmap itself is the
  // program's: its handle means nothing in this process), so its size is
  // the bitmap's.
  void Logo(LONG units_wide, LONG units_high) const {
    HWND logo = nullptr;
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child != nullptr && logo == nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) logo = child;
    }
    if (logo == nullptr) Fail("logo: no picture control");
    RECT control = {};
    GetClientRect(logo, &control);
    HDC context = GetDC(logo);
    if (context == nullptr) Fail("logo: no device context");
    HFONT font = TemplateFont(context);
    HGDIOBJ previous = SelectObject(context, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters = {};
    TEXTMETRICA metrics = {};
    GetTextExtentPoint32A(context, kLetters, 52, &letters);
    GetTextMetricsA(context, &metrics);
    SelectObject(context, previous);
    DeleteObject(font);
    ReleaseDC(logo, context);
    const LONG baseX = (letters.cx / 26 + 1) / 2;
    const LONG baseY = metrics.tmHeight;
    Report("logo\tcontrol\t" + std::to_string(control.right) + "\t" + std::to_string(control.bottom) +
           "\tframe\t" + std::to_string(MulDiv(units_wide, baseX, 4)) + "\t" +
           std::to_string(MulDiv(units_high, baseY, 8)));
  }

  // A picture control's text names its bitmap, which no one reads.
  static bool IsPicture(HWND control) {
    return ClassName(control) == "Static" && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
  }

  void Labels() const {
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsPicture(child)) continue;
      const std::string text = Utf8Text(child);
      if (!text.empty()) Report(std::to_string(GetDlgCtrlID(child)) + "\t" + text);
    }
  }

  // The font the program shows language `tag` in at the DPI of `context`:
  // the template's for English, else the face of the language's string
  // block in the program's own file, made as Wine's dialog manager makes a
  // template's font (any character set: the template's is not asked for).
  HFONT LanguageFont(HDC context, const std::string& tag) const {
    const DialogLanguage* language = FindDialogLanguage(tag);
    if (language == nullptr) Fail("fit: the program speaks no language '" + tag + "'");
    if (language->firstText == 0) return TemplateFont(context);
    HMODULE program = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (program == nullptr) Fail("fit: cannot read the resources of " + path_);
    LOGFONTW font = {};
    const bool found =
        LoadStringW(program, language->firstText + IDS_FONT_FACE, font.lfFaceName, LF_FACESIZE) > 0;
    FreeLibrary(program);
    if (!found) Fail("fit: the program has no font for '" + tag + "'");
    font.lfHeight = -MulDiv(8, GetDeviceCaps(context, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    HFONT made = CreateFontIndirectW(&font);
    if (made == nullptr) Fail("fit: no font");
    return made;
  }

  static SIZE Extent(HDC context, const std::wstring& text) {
    RECT box = {0, 0, 0, 0};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE);
    return SIZE{box.right, box.bottom};
  }

  // Characters of `text` the font selected into `context` draws as a box.
  static int MissingGlyphs(HDC context, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size() + 1, 0);
    if (GetGlyphIndicesW(context, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
      return static_cast<int>(text.size());
    }
    int missing = 0;
    for (size_t i = 0; i < text.size(); ++i) missing += glyphs[i] == 0xFFFF;
    return missing;
  }

  // Characters of `text` that `font` draws as it draws a character no font
  // has: its missing-glyph box. The caption's font is the system's, which
  // draws what it lacks from the fonts linked to it, so only what it draws
  // tells, not the glyphs of its own.
  static int DrawnAsBoxes(HFONT font, const std::wstring& text) {
    HDC context = CreateCompatibleDC(nullptr);
    if (context == nullptr) Fail("fit: no memory device context");
    HGDIOBJ previousFont = SelectObject(context, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(context, &metrics);
    const LONG wide = 2 * metrics.tmMaxCharWidth + 4;
    const LONG high = metrics.tmHeight + 4;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = wide;
    info.bmiHeader.biHeight = -high;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) Fail("fit: no bitmap to draw the caption in");
    HGDIOBJ previousBitmap = SelectObject(context, bitmap);
    SetTextColor(context, RGB(0, 0, 0));
    SetBkColor(context, RGB(255, 255, 255));
    const auto drawn = [&](WCHAR character) {
      RECT all = {0, 0, wide, high};
      ExtTextOutW(context, 2, 2, ETO_OPAQUE, &all, &character, 1, nullptr);
      GdiFlush();
      const DWORD* pixels = static_cast<const DWORD*>(bits);
      return std::vector<DWORD>(pixels, pixels + wide * high);
    };
    // A noncharacter: no font has a glyph for it.
    const std::vector<DWORD> box = drawn(0xFFFF);
    int boxed = 0;
    for (WCHAR character : text) boxed += character != L' ' && drawn(character) == box;
    SelectObject(context, previousBitmap);
    SelectObject(context, previousFont);
    DeleteObject(bitmap);
    DeleteDC(context);
    return boxed;
  }

  static void ReportFit(const std::string& id, const std::string& kind, SIZE needed, LONG roomWide,
                        LONG roomHigh, const std::wstring& text, int missing) {
    Report("fit\t" + id + "\t" + kind + "\t" + std::to_string(needed.cx) + "\t" + std::to_string(needed.cy) +
           "\t" + std::to_string(roomWide) + "\t" + std::to_string(roomHigh) + "\t" + Utf8(text) + "\t" +
           std::to_string(missing));
  }

  // Each text against the room its control leaves it: a push button its
  // face inside the 3D border and focus rectangle, a check box the space
  // beside its box, a group box its top edge between the rounded corners,
  // a static control its whole rectangle; the caption its bar beside the
  // close box.
  void Fit(const std::string& tag) const {
    HDC context = GetDC(Dialog());
    if (context == nullptr) Fail("fit: no device context");
    HFONT font = LanguageFont(context, tag);
    HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(context, &metrics);
    const LONG dpi = GetDeviceCaps(context, LOGPIXELSY);
    const LONG edge = GetSystemMetrics(SM_CXEDGE);
    for (HWND child = GetWindow(Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring text = WideWindowText(child);
      if (text.empty() || IsPicture(child)) continue;
      RECT rect = {};
      GetClientRect(child, &rect);
      const SIZE needed = Extent(context, text);
      const LONG style = GetWindowLongA(child, GWL_STYLE);
      const std::string kind = ClassName(child);
      LONG wide = rect.right;
      LONG high = rect.bottom;
      if (kind == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX) {
        wide -= 2 * metrics.tmAveCharWidth;
      } else if (kind == "Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        wide -= MulDiv(13, dpi, 96) + metrics.tmAveCharWidth / 2 + 2;
      } else if (kind == "Button") {
        wide -= 4 * edge + 2;
        high -= 4 * edge;
      }
      ReportFit(std::to_string(GetDlgCtrlID(child)), kind, needed, wide, high, text, MissingGlyphs(context, text));
    }
    SelectObject(context, previous);
    DeleteObject(font);
    ReleaseDC(Dialog(), context);

    NONCLIENTMETRICSW nonClient = {};
    nonClient.cbSize = sizeof(nonClient);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(nonClient), &nonClient, 0)) {
      Fail("fit: no caption font");
    }
    HDC screen = GetDC(nullptr);
    HFONT captionFont = CreateFontIndirectW(&nonClient.lfCaptionFont);
    previous = SelectObject(screen, captionFont);
    const std::wstring caption = WideWindowText(Dialog());
    const SIZE needed = Extent(screen, caption);
    SelectObject(screen, previous);
    const int missing = DrawnAsBoxes(captionFont, caption);
    DeleteObject(captionFont);
    ReleaseDC(nullptr, screen);
    RECT window = {};
    GetWindowRect(Dialog(), &window);
    const LONG frame = GetSystemMetrics(SM_CXDLGFRAME);
    ReportFit("caption", "caption", needed,
              window.right - window.left - 2 * frame - GetSystemMetrics(SM_CXSIZE) - 2 * edge,
              GetSystemMetrics(SM_CYCAPTION), caption, missing);
  }

  // The program ends, or raises a message box (answered OK), or does neither.
  void AwaitReaction() {
    const DWORD start = GetTickCount();
    for (;;) {
      if (!Running()) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        Report("exited " + std::to_string(code));
        dialog_ = nullptr;
        return;
      }
      if (HWND box = FindMessageBox()) {
        AnswerMessageBox(box);
        return;
      }
      if (GetTickCount() - start > kReactionTimeoutMs) {
        Fail("neither a message box nor the program's end followed");
      }
      Sleep(kPollMs);
    }
  }

  void Terminate() {
    if (!Running()) return;
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }

 private:
  void Spawn(const char* verb, DWORD flags) {
    if (Running()) Fail(std::string(verb) + ": the program is still running");
    if (process_ != nullptr) CloseHandle(process_);
    process_ = nullptr;
    dialog_ = nullptr;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::string commandLine = "\"" + path_ + "\"";
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &info)) {
      Fail(std::string(verb) + ": cannot start " + path_ + " (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
  }

  template <typename Probe>
  HWND WaitFor(DWORD timeoutMs, Probe probe) {
    const DWORD start = GetTickCount();
    for (;;) {
      if (HWND found = probe()) return found;
      if (GetTickCount() - start > timeoutMs) return nullptr;
      Sleep(kPollMs);
    }
  }

  bool OwnedByProgram(HWND window) const {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == processId_;
  }

  struct BoxSearch {
    const SetupProgram* program;
    HWND found;
  };

  static BOOL CALLBACK ConsiderBox(HWND window, LPARAM context) {
    BoxSearch* search = reinterpret_cast<BoxSearch*>(context);
    if (window != search->program->dialog_ && search->program->OwnedByProgram(window) &&
        IsWindowVisible(window) && ClassName(window) == "#32770") {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }

  // Any visible dialog-class window of the program other than the Setup
  // dialog itself: that is a message box.
  HWND FindMessageBox() const {
    BoxSearch search = {this, nullptr};
    EnumWindows(ConsiderBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  static BOOL CALLBACK CollectStaticText(HWND child, LPARAM context) {
    std::string* text = reinterpret_cast<std::string*>(context);
    if (ClassName(child) == "Static") {
      const std::string part = Utf8Text(child);
      if (!part.empty()) *text += (text->empty() ? "" : " ") + part;
    }
    return TRUE;
  }

  void AnswerMessageBox(HWND box) {
    std::string text;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
    Report("MessageBox \"" + Utf8Text(box) + "\": " + text);
    HWND ok = GetDlgItem(box, IDOK);
    if (ok == nullptr) Fail("the message box has no OK button");
    PostMessageA(ok, BM_CLICK, 0, 0);
    const DWORD start = GetTickCount();
    while (IsWindow(box) && IsWindowVisible(box)) {
      if (GetTickCount() - start > kReactionTimeoutMs) Fail("the message box stayed open");
      Sleep(kPollMs);
    }
  }

  std::string path_;
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND dialog_ = nullptr;
};

// Splits "select driver 0" into its words; the rest of "pick" is one text.
std::vector<std::string> Words(const std::string& command, size_t maxWords) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command.size()) {
    while (at < command.size() && command[at] == ' ') ++at;
    if (at >= command.size()) break;
    if (words.size() + 1 == maxWords) {
      words.push_back(command.substr(at));
      break;
    }
    const size_t end = command.find(' ', at);
    words.push_back(command.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? command.size() : end;
  }
  return words;
}

LRESULT Number(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') Fail("not a number: '" + text + "'");
  return value;
}

void Run(SetupProgram& program, const std::string& command) {
  const std::vector<std::string> words = Words(command, 3);
  const std::string verb = words.empty() ? std::string() : words[0];
  const size_t arguments = words.size() - (words.empty() ? 0 : 1);
  if (verb == "start" && arguments == 0) {
    program.Start();
  } else if (verb == "launch" && arguments == 0) {
    program.Launch();
  } else if (verb == "await" && arguments == 0) {
    program.AwaitReaction();
  } else if (verb == "list" && arguments == 1) {
    program.List(words[1]);
  } else if (verb == "select" && arguments == 2) {
    program.Select(words[1], Number(words[2]));
  } else if (verb == "pick" && arguments == 2) {
    program.Pick(words[1], words[2]);
  } else if (verb == "check" && arguments == 1 && (words[1] == "on" || words[1] == "off")) {
    program.Check(words[1] == "on");
  } else if (verb == "state" && arguments == 0) {
    program.State();
  } else if (verb == "click" && arguments == 1 && words[1] == "ok") {
    program.Click(IDC_OK);
  } else if (verb == "click" && arguments == 1 && words[1] == "cancel") {
    program.Click(IDC_CANCEL);
  } else if (verb == "close" && arguments == 0) {
    program.CloseBox();
  } else if (verb == "focus" && arguments == 0) {
    program.FocusReport();
  } else if (verb == "dropped" && arguments == 1) {
    program.DroppedWidth(words[1]);
  } else if (verb == "field" && arguments == 1) {
    program.Field(words[1]);
  } else if (verb == "rect" && arguments == 0) {
    program.Rect();
  } else if (verb == "layout" && arguments == 0) {
    program.Layout();
  } else if (verb == "logo" && arguments == 2) {
    program.Logo(static_cast<LONG>(Number(words[1])), static_cast<LONG>(Number(words[2])));
  } else if (verb == "texts" && arguments == 0) {
    program.Texts();
  } else if (verb == "labels" && arguments == 0) {
    program.Labels();
  } else if (verb == "fit" && arguments == 1) {
    program.Fit(words[1]);
  } else if (verb == "program" && arguments == 1) {
    program.SetPath(words[1]);
  } else if (verb == "save" && arguments == 1) {
    if (!MoveFileExA("setup.cfg", words[1].c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Fail("save: setup.cfg cannot be moved (error " + std::to_string(GetLastError()) + ")");
    }
  } else if (verb == "capture" && arguments == 1) {
    program.Capture(words[1]);
  } else if (verb == "logo-pixels" && arguments == 0) {
    program.LogoPixels();
  } else if (verb == "dpi" && arguments == 0) {
    HDC screen = GetDC(nullptr);
    Report("dpi\t" + std::to_string(GetDeviceCaps(screen, LOGPIXELSY)));
    ReleaseDC(nullptr, screen);
  } else if (verb == "sleep" && arguments == 1) {
    Sleep(static_cast<DWORD>(Number(words[1])));
  } else {
    Fail("unknown command");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: setup_driver PROGRAM COMMAND...\n", stderr);
    return 2;
  }
  SetupProgram program(argv[1]);
  for (int i = 2; i < argc; ++i) {
    try {
      Run(program, argv[i]);
    } catch (const Failure& failure) {
      std::fprintf(stderr, "setup_driver: '%s': %s\n", argv[i], failure.what.c_str());
      program.Terminate();
      return 1;
    }
  }
  if (program.Running()) {
    std::fputs("setup_driver: the program is still running after the last command\n", stderr);
    program.Terminate();
    return 1;
  }
  return 0;
}
