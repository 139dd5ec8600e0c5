/* A game's window hook that calls into the layer from inside the layer's
 * first query: Wine's and Windows' DirectDraw make windows on the caller's
 * thread while the layer builds, and a CBT hook of the game's sees each one
 * being made. Every call from there must be refused (RESULT_BUSY, a count
 * of 0) and the outer query must count the devices as if nothing had
 * happened; once D3DXUninitialize has returned, none of the windows made
 * during the layer's calls may be left. */
#include <string.h>

#include "c_game.h"

#define C_GAME_MAX_WINDOWS 64
#define C_GAME_INSIDE_CALLS 4

static HHOOK hook;
static int in_layer;
static int reentered;
static HWND made[C_GAME_MAX_WINDOWS];
static int made_count;
static HRESULT inside[C_GAME_INSIDE_CALLS];
static DWORD inside_count = 0xFFFFFFFFu;
static int inside_untouched;

static void call_from_inside(void) {
  DeviceDescription description;
  memset(&description, 0x5A, sizeof(description));
  inside_count = D3DXQueryDeviceCount();
  inside[0] = D3DXInitialize();
  inside[1] = D3DXGetDeviceDescription(0, &description);
  inside[2] = D3DXGetDeviceInterfaces(D3DX_DEFAULT, NULL, NULL);
  inside[3] = D3DXUninitialize();
  inside_untouched = description.handle == 0x5A5A5A5Au;
}

static LRESULT CALLBACK watch_windows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && in_layer) {
    if (made_count < C_GAME_MAX_WINDOWS) made[made_count++] = (HWND)wParam;
    if (!reentered) {
      reentered = 1;
      call_from_inside();
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

int c_game_reentry(FILE* out) {
  DWORD count;
  int i, left = 0, refused = 1;
  HRESULT ended;
  hook = SetWindowsHookExA(WH_CBT, watch_windows, NULL, GetCurrentThreadId());
  if (hook == NULL) {
    fprintf(stderr, "SetWindowsHookExA failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  D3DXInitialize();
  in_layer = 1;
  count = D3DXQueryDeviceCount();
  ended = D3DXUninitialize();
  in_layer = 0;
  UnhookWindowsHookEx(hook);
  for (i = 0; i < made_count; ++i) left += IsWindow(made[i]) ? 1 : 0;
  for (i = 0; i < C_GAME_INSIDE_CALLS; ++i) refused = refused && inside[i] == RESULT_BUSY;
  fprintf(out,
          "{\"count\": %lu, \"uninitialized\": %s, \"hookRan\": %s, \"insideRefused\": %s, "
          "\"insideCount\": %lu, \"insideUntouched\": %s, \"windowsMade\": %d, \"windowsLeft\": %d}\n",
          (unsigned long)count, ended == RESULT_OK ? "true" : "false", reentered ? "true" : "false",
          reentered && refused ? "true" : "false", (unsigned long)inside_count,
          inside_untouched ? "true" : "false", made_count, left);
  return count > 0 ? 0 : 1;
}
