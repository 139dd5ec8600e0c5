/*
 * Creates the game's full-screen popup and drains its message queue once per call. The window
 * procedure and the pump share one flag, which turns true on Esc, a close request or WM_QUIT and
 * is not cleared again, so after that each pump returns false.
 */
#include "game_window.h"

namespace {

const char kClassName[] = "GameDemoWindow";

bool quitRequested = false;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) quitRequested = true;
      return 0;
    case WM_CLOSE:
      // Returning here keeps the window alive, since DefWindowProcA would destroy it; the caller
      // learns of the close from the pump.
      quitRequested = true;
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      // TRUE stops further cursor handling, which would bring the hidden pointer back.
      return TRUE;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateGameWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  // Fails while the class name is still registered, so a second call returns null.
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  // Full-screen exclusive mode wants a popup: no frame, no caption, the
  // whole screen once the mode is set.
  HWND window = CreateWindowExA(WS_EX_TOPMOST, kClassName, "game-demo", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetFocus(window);
  return window;
}

bool PumpGameMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) quitRequested = true;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return !quitRequested;
}
