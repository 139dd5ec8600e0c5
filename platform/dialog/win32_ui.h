// Win32 user-interface declarations for the Linux build: the dialog, combo
// box, button and check-box messages, the message loop and message boxes
// that the setup program uses. Written from the public API documentation;
// the values are the platform's, since resource scripts and code compare
// them. Provided by the dialog host in this folder.
#ifndef PLATFORM_DIALOG_WIN32_UI_H_
#define PLATFORM_DIALOG_WIN32_UI_H_

#include "platform/linux/win32_types.h"

// Word packing of message parameters.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define MAKELPARAM(l, h) static_cast<LPARAM>(MAKEWPARAM(l, h))
#define MAKEWPARAM(l, h)                                      \
  static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(l)) | \
                      (static_cast<DWORD>(static_cast<WORD>(h)) << 16))

// A resource named by number rather than by text.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// Window messages.
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_QUIT 0x0012
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_SYSCOMMAND commands.
#define SC_CLOSE 0xF060

// Window styles.
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_VSCROLL 0x00200000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000

// Extended window styles.
#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_NOPARENTNOTIFY 0x00000004
#define WS_EX_LEFTSCROLLBAR 0x00004000

// Dialog styles.
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80

// Combo-box styles, messages, results and notifications.
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003
#define CBS_SORT 0x0100

// The field's selection (the host's field shows its text from the first
// character whatever the selection, as the platform's does once the
// selection starts there).
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_SELCHANGE 1

// Button styles, messages, states and notifications.
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_CHECKBOX 0x00000002
#define BS_AUTOCHECKBOX 0x00000003
#define BS_GROUPBOX 0x00000007
#define BS_TYPEMASK 0x0000000F

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

#define BN_CLICKED 0

// Picture control messages and image types.
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0

// LoadImageA options.
#define LR_DEFAULTCOLOR 0x00000000
#define LR_CREATEDIBSECTION 0x00002000

// GetWindow relations and GetWindowLongA fields.
#define GW_HWNDNEXT 2
#define GW_CHILD 5
#define GWL_STYLE (-16)

// Resource types.
#define RT_DIALOG MAKEINTRESOURCEA(5)

// Static control styles.
#define SS_LEFT 0x00000000
#define SS_CENTER 0x00000001
#define SS_RIGHT 0x00000002
#define SS_BITMAP 0x0000000E
#define SS_TYPEMASK 0x0000001F

// Message boxes.
#define MB_OK 0x00000000
#define IDOK 1
#define IDCANCEL 2

// Virtual keys the dialog manager acts on.
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_UP 0x26
#define VK_DOWN 0x28

// System metrics.
#define SM_CXVSCROLL 2
#define SM_CXEDGE 45

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

typedef struct HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

// Device contexts and the objects selected into them. The host measures text
// in terminal cells: every character is one unit wide and one high.
typedef struct HDC__* HDC;
typedef void* HGDIOBJ;
typedef HGDIOBJ HFONT;

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
// A dialog from a binary template in memory. The host knows only the
// templates of its own form, so it makes none: null, with
// ERROR_RESOURCE_NAME_NOT_FOUND.
struct DLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                       DLGPROC dialogProc, LPARAM initParam);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
HWND WINAPI GetDlgItem(HWND dialog, int id);
// A window's text (a dialog's caption); UTF-8 in the host, as the terminal
// shows it.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);

// The host has no pixels: a window's rectangle is its template's, in dialog
// units mapped as the terminal maps them, four units to a cell across and
// eight down (a pixel is a cell, as for text).
HWND WINAPI GetWindow(HWND window, UINT relation);
LONG WINAPI GetWindowLongA(HWND window, int index);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);

// The host keeps its dialog templates in a form of its own, not as the
// platform's binary resources: FindResourceA finds none.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL loaded);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);

// Bitmaps of the program's resources, at their own size or another; the
// terminal draws a picture from its resource at whatever size it is shown.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT options);
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
BOOL WINAPI DeleteObject(HGDIOBJ object);

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* message);
// The dialog manager: handles a keyboard message for `dialog` or one of its
// controls (Tab, Shift+Tab, the arrows in a list, Space, Enter as IDOK, Esc
// as IDCANCEL) and dispatches any other message for them; TRUE when the
// message was for the dialog and so has been dealt with.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG message);
// The state of a key when the message being handled was posted: the high
// bit set while it was down.
SHORT WINAPI GetKeyState(int virtualKey);
LRESULT WINAPI DispatchMessageA(const MSG* message);

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC context);
HGDIOBJ WINAPI SelectObject(HDC context, HGDIOBJ object);
BOOL WINAPI GetTextExtentPoint32A(HDC context, LPCSTR text, int length, LPSIZE size);
int WINAPI GetSystemMetrics(int index);

// Font faces and character sets, as dialog templates name them; the
// terminal has one font, whatever a template names.
#define DEFAULT_CHARSET 1
#define LF_FACESIZE 32

// Texts in wide characters: the host keeps every text as UTF-8 and converts
// at these calls; a unit that is no valid UTF-16 becomes U+FFFD.
// LoadStringW copies the program's string `id` (at most size - 1 units and
// a terminator) and returns the units copied; 0 when there is no such
// string or no room.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The same box for wide texts, shown in UTF-8; a character without a UTF-8
// form shows as "?".
int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The program's own entry point, which the host calls as the platform would.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);

#endif  // PLATFORM_DIALOG_WIN32_UI_H_
