/* A Direct3D 7 start in C, the steps a full-screen game of that time takes:
 * a popup window, exclusive full-screen mode, a flipping primary surface with
 * one back buffer, a device on the back buffer, frames of a triangle, and
 * the last frame read back from the primary. */
#include <string.h>

#include <ddraw.h>
#include <d3d.h>

#include "c_game.h"

/* What one start holds. c_game_start zeroes it, and close_display releases every interface pointer
   that is not null except backBuffer, so a step that fails must leave its pointer null. */
typedef struct Display {
  HWND window;
  LPDIRECTDRAW7 directDraw;
  LPDIRECTDRAWSURFACE7 primary;
  /* Borrowed: open_display gives its reference back at once, so this is valid only while primary
     lives and must not be released again. */
  LPDIRECTDRAWSURFACE7 backBuffer;
  LPDIRECT3D7 direct3D;
  LPDIRECT3DDEVICE7 device;
  /* Set once the display mode is; the viewport and the triangle are sized from these two. */
  DWORD width;
  DWORD height;
} Display;

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    /* A null cursor takes the pointer off the screen, and TRUE ends the handling, so
       DefWindowProcA does not see the message. */
    SetCursor(NULL);
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

/* Returns NULL when either the class or the window cannot be made; the caller then reads
   GetLastError, so no other call may come between. */
static HWND create_window(void) {
  static const char class_name[] = "CGameWindow";
  WNDCLASSA window_class;
  HINSTANCE instance = GetModuleHandleA(NULL);
  HWND window;
  memset(&window_class, 0, sizeof(window_class));
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  window_class.lpszClassName = class_name;
  if (RegisterClassA(&window_class) == 0) return NULL;
  window = CreateWindowExA(WS_EX_TOPMOST, class_name, "c-game", WS_POPUP, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL,
                           instance, NULL);
  if (window == NULL) return NULL;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetFocus(window);
  return window;
}

static void pump_messages(void) {
  MSG message;
  /* PeekMessageA does not wait, so this returns as soon as the queue is empty and the frame loop
     goes on. */
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

/* Always returns 1, so that a failing step can record its reason and leave its function in one
   statement. */
static int step_failed(CGameStart* start, const char* step, HRESULT result) {
  /* At most 100 characters of the step, 11 of fixed text and 8 digits make 119, which with the
     terminator fits the 160 of failure. */
  sprintf(start->failure, "%.100s failed: 0x%08lX", step, (unsigned long)result);
  return 1;
}

static int is_null_guid(const GUID* guid) {
  /* A static object without an initializer starts as all zero bytes, which is the null GUID. */
  static const GUID null_guid;
  return memcmp(guid, &null_guid, sizeof(*guid)) == 0;
}

/* Fills *d step by step and returns 0, or 1 at the first failure. It cleans nothing up itself:
   what was made so far stays in *d for close_display. */
static int open_display(Display* d, const DeviceDescription* device, const VideoMode* mode,
                        CGameStart* start) {
  /* A copy, because DirectDrawCreateEx takes a pointer to a GUID that is not const. */
  GUID driver = device->driverGuid;
  DDSURFACEDESC2 desc;
  DDSCAPS2 back_caps;
  D3DVIEWPORT7 viewport;
  HRESULT result;
  /* The layer found the device on objects of its own: starting on them
   * saves making them again. Without them the game makes its own; the
   * primary display has no GUID of its own, and DirectDraw wants null then. */
  HRESULT handed = D3DXGetDeviceInterfaces(device->handle, &d->directDraw, &d->direct3D);
  /* The layer's work is done: ending it drops its references, so the game's
   * own last Release ends the objects and gives the desktop its mode back. */
  start->layerEnded = SUCCEEDED(D3DXUninitialize());
  /* Looked at only now, so that the layer is ended on both paths, whether it handed its objects
     over or not. */
  if (FAILED(handed)) {
    d->directDraw = NULL;
    d->direct3D = NULL;
    result = DirectDrawCreateEx(is_null_guid(&driver) ? NULL : &driver, (void**)&d->directDraw,
                                &IID_IDirectDraw7, NULL);
    if (FAILED(result)) {
      d->directDraw = NULL;
      return step_failed(start, "DirectDrawCreateEx", result);
    }
  }
  /* Must come before SetDisplayMode and the flipping primary: DirectDraw grants both only to a
     window in exclusive full-screen mode. */
  result = d->directDraw->lpVtbl->SetCooperativeLevel(d->directDraw, d->window,
                                                      DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  if (FAILED(result)) return step_failed(start, "SetCooperativeLevel", result);
  /* The first 0 leaves the refresh rate to the driver; mode->refreshRate is not used here. */
  result = d->directDraw->lpVtbl->SetDisplayMode(d->directDraw, mode->width, mode->height,
                                                 mode->bitsPerPixel, 0, 0);
  if (FAILED(result)) return step_failed(start, "SetDisplayMode", result);
  start->displayModeSet = 1;
  d->width = mode->width;
  d->height = mode->height;

  memset(&desc, 0, sizeof(desc));
  /* DirectDraw checks dwSize to tell which version of the structure it got, and refuses the call
     when it is not set. */
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                        DDSCAPS_VIDEOMEMORY;
  desc.dwBackBufferCount = 1;
  result = d->directDraw->lpVtbl->CreateSurface(d->directDraw, &desc, &d->primary, NULL);
  if (FAILED(result)) {
    d->primary = NULL;
    return step_failed(start, "CreateSurface (flipping primary)", result);
  }
  memset(&back_caps, 0, sizeof(back_caps));
  back_caps.dwCaps = DDSCAPS_BACKBUFFER;
  result = d->primary->lpVtbl->GetAttachedSurface(d->primary, &back_caps, &d->backBuffer);
  if (FAILED(result)) {
    d->backBuffer = NULL;
    return step_failed(start, "GetAttachedSurface", result);
  }
  /* The primary's chain keeps the back buffer alive as long as it lives. */
  d->backBuffer->lpVtbl->Release(d->backBuffer);

  /* Null only when the game made its own DirectDraw object. The queried interface holds a
     reference of its own, which close_display releases separately. */
  if (d->direct3D == NULL) {
    result = d->directDraw->lpVtbl->QueryInterface(d->directDraw, &IID_IDirect3D7, (void**)&d->direct3D);
    if (FAILED(result)) {
      d->direct3D = NULL;
      return step_failed(start, "QueryInterface (IDirect3D7)", result);
    }
  }
  result = d->direct3D->lpVtbl->CreateDevice(d->direct3D, &device->deviceTypeGuid, d->backBuffer,
                                             &d->device);
  if (FAILED(result)) {
    d->device = NULL;
    return step_failed(start, "CreateDevice", result);
  }
  start->deviceCreated = 1;
  /* The viewport covers the whole back buffer with the full depth range from 0 to 1. */
  viewport.dwX = 0;
  viewport.dwY = 0;
  viewport.dwWidth = d->width;
  viewport.dwHeight = d->height;
  viewport.dvMinZ = 0.0f;
  viewport.dvMaxZ = 1.0f;
  result = d->device->lpVtbl->SetViewport(d->device, &viewport);
  if (FAILED(result)) return step_failed(start, "SetViewport", result);
  /* No dithering: the colour on the screen is the colour drawn, rounded. */
  d->device->lpVtbl->SetRenderState(d->device, D3DRENDERSTATE_ZENABLE, FALSE);
  d->device->lpVtbl->SetRenderState(d->device, D3DRENDERSTATE_LIGHTING, FALSE);
  d->device->lpVtbl->SetRenderState(d->device, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d->device->lpVtbl->SetRenderState(d->device, D3DRENDERSTATE_DITHERENABLE, FALSE);
  return 0;
}

static int present_frame(Display* d, CGameStart* start) {
  /* In 640x480 the centre is (320, 240) and size is 120, so the corners are (320, 120), (440, 360)
     and (200, 360). On row 240 the triangle spans about 260 to 380, so the pixel read_center takes
     lies well inside it. */
  float cx = (float)d->width / 2, cy = (float)d->height / 2, size = (float)d->height / 4;
  D3DTLVERTEX vertices[3];
  HRESULT result, end_result;
  int i;
  memset(vertices, 0, sizeof(vertices));
  vertices[0].sx = cx;
  vertices[0].sy = cy - size;
  vertices[1].sx = cx + size;
  vertices[1].sy = cy + size;
  vertices[2].sx = cx - size;
  vertices[2].sy = cy + size;
  for (i = 0; i < 3; ++i) {
    /* The vertices are already in screen coordinates: sz lies within the viewport's depth range,
       and an rhw of 1 means no perspective. */
    vertices[i].sz = 0.5f;
    vertices[i].rhw = 1.0f;
    vertices[i].color = 0xFF000000u | C_GAME_TRIANGLE_COLOR;
  }
  result = d->device->lpVtbl->Clear(d->device, 0, NULL, D3DCLEAR_TARGET,
                                    0xFF000000u | C_GAME_CLEAR_COLOR, 1.0f, 0);
  if (FAILED(result)) return step_failed(start, "Clear", result);
  result = d->device->lpVtbl->BeginScene(d->device);
  if (FAILED(result)) return step_failed(start, "BeginScene", result);
  result = d->device->lpVtbl->DrawPrimitive(d->device, D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, vertices,
                                            3, 0);
  /* Called even when DrawPrimitive failed, so that no scene stays open; the drawing error is then
     reported before this one. */
  end_result = d->device->lpVtbl->EndScene(d->device);
  if (FAILED(result)) return step_failed(start, "DrawPrimitive", result);
  if (FAILED(end_result)) return step_failed(start, "EndScene", end_result);
  /* Flip exchanges the memory behind the two surfaces, not the pointers: primary then shows the
     new frame, and backBuffer is again the one to draw on. DDFLIP_WAIT retries while the hardware
     is busy. */
  result = d->primary->lpVtbl->Flip(d->primary, NULL, DDFLIP_WAIT);
  if (FAILED(result)) return step_failed(start, "Flip", result);
  start->framesPresented++;
  return 0;
}

/* A channel of `pixel` through its mask, scaled to 8 bits and rounded. */
static unsigned char channel(DWORD pixel, DWORD mask) {
  int shift = 0, bits = 0;
  DWORD maximum;
  /* Without this the search for the lowest set bit would never find one. */
  if (mask == 0) return 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
  /* Shifting a 32-bit value by 32 is undefined in C, so a full mask gets its maximum directly. */
  maximum = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  /* With a green mask of 0x07E0, shift is 5 and maximum is 63; a stored 48 gives (48 * 255 + 31) /
     63, cut to 194. Adding half the maximum does the rounding, and double keeps the product from
     overflowing for wide masks. */
  return (unsigned char)((((double)((pixel & mask) >> shift)) * 255 + maximum / 2) / maximum);
}

/* Once Lock has succeeded, each way out must call Unlock. */
static int read_center(Display* d, CGameStart* start) {
  DDSURFACEDESC2 desc;
  const DDPIXELFORMAT* format = &desc.ddpfPixelFormat;
  const unsigned char* at;
  DWORD bytes, pixel = 0, i;
  HRESULT result;
  memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  result = d->primary->lpVtbl->Lock(d->primary, NULL, &desc, DDLOCK_WAIT | DDLOCK_READONLY, NULL);
  if (FAILED(result)) return step_failed(start, "Lock (primary)", result);
  /* 16, 24 and 32 bits give 2, 3 and 4 bytes; a palette mode of 8 bits gives 1 and is refused
     below. */
  bytes = format->dwRGBBitCount / 8;
  if ((format->dwFlags & DDPF_RGB) == 0 || (bytes != 2 && bytes != 3 && bytes != 4) ||
      desc.lpSurface == NULL || desc.dwWidth == 0 || desc.dwHeight == 0) {
    d->primary->lpVtbl->Unlock(d->primary, NULL);
    strcpy(start->failure, "the screen is not 16, 24 or 32-bit RGB");
    return 1;
  }
  /* Rows are lPitch bytes apart, which can be more than the width needs. At 640x480 in 16 bits
     with a pitch of 1280, the offset is 240 * 1280 + 320 * 2 = 307840. */
  at = (const unsigned char*)desc.lpSurface + (size_t)(desc.dwHeight / 2) * (size_t)desc.lPitch +
       (size_t)(desc.dwWidth / 2) * bytes;
  /* Put together lowest byte first, so a 3-byte pixel is read without touching its neighbour: the
     bytes 00 FE give 0xFE00. */
  for (i = 0; i < bytes; ++i) pixel |= (DWORD)at[i] << (8 * i);
  start->centerRgb[0] = channel(pixel, format->dwRBitMask);
  start->centerRgb[1] = channel(pixel, format->dwGBitMask);
  start->centerRgb[2] = channel(pixel, format->dwBBitMask);
  start->pixelRead = 1;
  d->primary->lpVtbl->Unlock(d->primary, NULL);
  return 0;
}

/* The display's mode now; 0 when it cannot be read. */
static int display_mode(DEVMODEA* mode) {
  memset(mode, 0, sizeof(*mode));
  mode->dmSize = sizeof(*mode);
  return EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, mode) ? 1 : 0;
}

/* The game's references are the objects' only ones (the layer has ended):
 * the last Release leaves exclusive mode and gives the desktop its mode
 * back, as with objects the game made itself, before the window goes. */
static void close_display(Display* d, const DEVMODEA* desktop, CGameStart* start) {
  DEVMODEA now;
  /* Users go before what they were made from: the device first, the DirectDraw object last. */
  if (d->device != NULL) d->device->lpVtbl->Release(d->device);
  if (d->direct3D != NULL) d->direct3D->lpVtbl->Release(d->direct3D);
  if (d->primary != NULL) d->primary->lpVtbl->Release(d->primary);
  if (d->directDraw != NULL) start->lastRelease = d->directDraw->lpVtbl->Release(d->directDraw);
  if (d->window != NULL) DestroyWindow(d->window);
  /* display_mode comes first in the chain, so now is compared only when it could be filled. The
     refresh rate is not compared. */
  start->modeRestored = display_mode(&now) && now.dmPelsWidth == desktop->dmPelsWidth &&
                        now.dmPelsHeight == desktop->dmPelsHeight &&
                        now.dmBitsPerPel == desktop->dmBitsPerPel;
}

int c_game_start(const DeviceDescription* device, const VideoMode* mode, int frames,
                 CGameStart* start) {
  Display display;
  DEVMODEA desktop;
  int failed, frame;
  memset(&display, 0, sizeof(display));
  memset(start, 0, sizeof(*start));
  /* Read before anything changes the mode, as close_display compares the final mode with this one. */
  if (!display_mode(&desktop)) {
    sprintf(start->failure, "EnumDisplaySettingsA failed: %lu", (unsigned long)GetLastError());
    return 1;
  }
  display.window = create_window();
  if (display.window == NULL) {
    sprintf(start->failure, "CreateWindowExA failed: %lu", (unsigned long)GetLastError());
    return 1;
  }
  pump_messages();
  failed = open_display(&display, device, mode, start);
  /* The first failed frame ends the loop, and the centre pixel is then not read. */
  for (frame = 0; !failed && frame < frames; ++frame) {
    pump_messages();
    failed = present_frame(&display, start);
  }
  if (!failed) failed = read_center(&display, start);
  /* Runs after success and failure alike; it adds lastRelease and modeRestored to *start but does
     not change the result. */
  close_display(&display, &desktop, start);
  return failed;
}
