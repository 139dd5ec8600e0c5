// Text measuring for the Linux dialog host. Its screen is a terminal, so a
// pixel is a character cell: every character one unit wide and one high,
// whatever font a program selects, and a scroll bar one cell wide.
#include "platform/dialog/window_system.h"

// The one device context there is; a program only measures text with it.
struct HDC__ {
  int unused;
};

namespace {

HDC__ terminalContext;

}  // namespace

HDC WINAPI GetDC(HWND window) {
  // Null stands for the screen, as on the platform.
  if (window != nullptr && dlghost::LookUp(window) == nullptr) return nullptr;
  return &terminalContext;
}

int WINAPI ReleaseDC(HWND, HDC context) { return context == &terminalContext ? 1 : 0; }

// Fonts make no difference to a cell, so there is never a previous one.
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ) { return nullptr; }

BOOL WINAPI GetTextExtentPoint32A(HDC context, LPCSTR text, int length, LPSIZE size) {
  if (context != &terminalContext || size == nullptr || length < 0 || (text == nullptr && length > 0)) {
    return FALSE;
  }
  size->cx = length;
  size->cy = 1;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) { return index == SM_CXVSCROLL ? 1 : 0; }
