/* A game written in C against d3dx.dll: its two parts, listing the devices
 * and starting the one setup.cfg names. Plain C89 plus the Windows and
 * DirectX headers, so that any C compiler for Windows builds it. */
#ifndef C_GAME_H_
#define C_GAME_H_

#include <stdio.h>

#include "enum/d3dx_c.h"

/* The triangle's colour and the colour around it, as the sample game draws
 * them, so that one check fits both. */
#define C_GAME_TRIANGLE_COLOR 0x00FFC000u
#define C_GAME_CLEAR_COLOR 0x00000040u

/* Prints the layer's devices and their mode lists as one JSON object (the
 * members devinfo --json has for them); 0 when every call succeeded. */
int c_game_list_devices(FILE* out);

/* What a start did, for its JSON line. */
typedef struct CGameStart {
  int displayModeSet;
  int deviceCreated;
  int layerEnded;            /* D3DXUninitialize once the objects were handed over */
  unsigned long lastRelease; /* what the DirectDraw object's last Release returned */
  int modeRestored;          /* the desktop's mode again after that Release */
  int framesPresented;
  int pixelRead;
  unsigned char centerRgb[3];
  char failure[160];
} CGameStart;

/* Starts `device` full screen in `mode` on a window of its own, presents
 * `frames` frames of the triangle and reads the centre pixel of the last
 * one back. 0 when all of it worked; else *start says how far it came and
 * why it stopped. */
int c_game_start(const DeviceDescription* device, const VideoMode* mode, int frames,
                 CGameStart* start);

/* A window hook of the game's that calls into the layer while the first
 * query builds it, and the windows made meanwhile. Prints one JSON object:
 * the count the query gave, what each call from inside answered, and how
 * many of the windows are still there after D3DXUninitialize; 0 when the
 * hook could be set and the query counted devices. */
int c_game_reentry(FILE* out);

/* Writes `text` as a JSON string, quotes included. */
void c_game_json_string(FILE* out, const char* text);

#endif /* C_GAME_H_ */
