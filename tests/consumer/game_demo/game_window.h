// The game's one window: a popup that covers the screen and takes the keys.
#ifndef GAME_DEMO_GAME_WINDOW_H_
#define GAME_DEMO_GAME_WINDOW_H_

#include "platform/platform.h"

// Creates and shows the window; null on failure (GetLastError tells why).
HWND CreateGameWindow();

// Handles the window's pending messages without waiting. False once the
// player pressed Esc or the window was closed.
bool PumpGameMessages();

#endif  // GAME_DEMO_GAME_WINDOW_H_
