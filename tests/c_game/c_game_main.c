/* c-game: a game's use of d3dx.dll, written in C.
 *
 *   c-game.exe --list           the devices and their mode lists, as JSON
 *   c-game.exe --reentry        a window hook that calls into the layer while
 *                               it builds, as JSON (c_game_reentry.c)
 *   c-game.exe --unterminated   D3DXResolveSetupChoice on a record whose names
 *                               fill their arrays without a terminator, the
 *                               record's end at a page no one may read; one
 *                               JSON line with the answer
 *   c-game.exe --start FRAMES   the game's start: setup.cfg of the working
 *                               folder, resolved, the chosen device started
 *                               in the chosen mode for FRAMES frames; one
 *                               JSON line says what happened. Without any
 *                               setup.cfg, the best choice for this machine
 *                               (D3DXBestSetupChoice), and a line on
 *                               standard error saying so
 *
 * Exit codes, the sample game's: 0 done, 1 the layer found no device or
 * could not list them, 2 bad options, 3 a setup.cfg that cannot be used (the
 * player is told to run setup.exe), 4 the chosen mode or device cannot be started
 * (the mode is not offered, or a DirectDraw or Direct3D step failed). */
#include <stdlib.h>
#include <string.h>

#include "c_game.h"

static const char* device_match_name(SetupDeviceMatch match) {
  switch (match) {
    case D3DX_DEVICE_MATCH_NAME_AND_HANDLE:
      return "name+handle";
    case D3DX_DEVICE_MATCH_NAME:
      return "name";
    case D3DX_DEVICE_MATCH_DEFAULT:
      return "default";
  }
  return "unknown";
}

static void print_note(int* first, const char* note) {
  if (note == NULL) return;
  if (!*first) fputs(", ", stdout);
  c_game_json_string(stdout, note);
  *first = 0;
}

static void print_start(const SetupFileSource* source, const SetupResolution* resolution,
                        const SetupModeCheck* mode_check, const CGameStart* start) {
  int first = 1;
  fputs("{\"setupFile\": ", stdout);
  c_game_json_string(stdout, source->pathUtf8);
  printf(", \"device\": {\"handle\": %lu, \"name\": ", (unsigned long)resolution->device.handle);
  c_game_json_string(stdout, resolution->device.name);
  printf(", \"matched\": \"%s\"}, ", device_match_name(resolution->deviceMatch));
  printf("\"mode\": {\"width\": %lu, \"height\": %lu, \"bpp\": %lu, \"offered\": %s}, ",
         (unsigned long)resolution->mode.width, (unsigned long)resolution->mode.height,
         (unsigned long)resolution->mode.bitsPerPixel, resolution->modeOffered ? "true" : "false");
  printf("\"displayModeSet\": %s, \"deviceCreated\": %s, \"framesPresented\": %d, ",
         start->displayModeSet ? "true" : "false", start->deviceCreated ? "true" : "false",
         start->framesPresented);
  printf("\"layerVersion\": \"%lu.%lu.%lu\", \"layerEnded\": %s, \"lastRelease\": %lu, "
         "\"modeRestored\": %s, ",
         (unsigned long)D3DX_VERSION_MAJOR_OF(D3DXGetVersion()),
         (unsigned long)D3DX_VERSION_MINOR_OF(D3DXGetVersion()),
         (unsigned long)D3DX_VERSION_PATCH_OF(D3DXGetVersion()), start->layerEnded ? "true" : "false",
         start->lastRelease, start->modeRestored ? "true" : "false");
  if (start->pixelRead) {
    printf("\"centerPixel\": \"#%02X%02X%02X\", ", start->centerRgb[0], start->centerRgb[1],
           start->centerRgb[2]);
  } else {
    printf("\"centerPixel\": null, ");
  }
  fputs("\"notes\": [", stdout);
  print_note(&first, D3DXDeviceMismatchText(resolution));
  print_note(&first, D3DXModeMismatchText(resolution));
  print_note(&first, D3DXModeTableMismatchText(mode_check));
  print_note(&first, D3DXSoundMismatchText(resolution));
  fputs("]", stdout);
  if (start->failure[0] != '\0') {
    fputs(", \"error\": ", stdout);
    c_game_json_string(stdout, start->failure);
  }
  fputs("}\n", stdout);
}

static int start_game(int frames) {
  SetupChoice choice;
  SetupParseError error;
  SetupResolution resolution;
  SetupModeCheck mode_check;
  const char* mode_text;
  /* Six kilobytes: kept off the stack, which a program without the C
   * runtime's stack probe may not grow by that much at once. */
  static SetupFileSource source;
  CGameStart start;
  HRESULT result;
  memset(&error, 0, sizeof(error));
  /* The player's own copy, the working folder's file or the one beside the
   * game, whichever setup.exe left for this player. */
  result = D3DXReadSetupChoice(&choice, &error, &source);
  /* A first start without setup.exe: the choice setup.exe /auto would
   * write. A file that is there but damaged is the player's to mend. */
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    result = D3DXBestSetupChoice(&choice);
    if (FAILED(result)) {
      fprintf(stderr, "no setup.cfg, and no device to choose: 0x%08lX; run setup.exe\n",
              (unsigned long)result);
      return 3;
    }
    fprintf(stderr, "no setup.cfg: starting the best choice for this machine (setup.exe changes it)\n");
  }
  if (FAILED(result)) {
    if (error.line > 0) {
      fprintf(stderr, "%s, line %d, column %d: %s; run setup.exe\n", source.pathUtf8, error.line,
              error.column, error.message);
    } else {
      fprintf(stderr, "no usable setup.cfg (0x%08lX%s%s); run setup.exe\n", (unsigned long)result,
              error.message[0] != '\0' ? ", " : "", error.message);
    }
    return 3;
  }
  result = D3DXResolveSetupChoice(&choice, &resolution);
  if (FAILED(result)) {
    fprintf(stderr, "no device to start: 0x%08lX\n", (unsigned long)result);
    return 1;
  }
  result = D3DXCheckSetupMode(&choice, &mode_check);
  if (FAILED(result)) {
    fprintf(stderr, "the game's modes could not be checked: 0x%08lX\n", (unsigned long)result);
    return 1;
  }
  memset(&start, 0, sizeof(start));
  /* Not offered by the device, or not one of the game's Modes= in the
     setup.ini beside it. */
  mode_text = D3DXModeMismatchText(&resolution);
  if (mode_text == NULL) mode_text = D3DXModeTableMismatchText(&mode_check);
  if (mode_text != NULL) {
    fprintf(stderr, "%s: %lux%lux%lu\n", mode_text, (unsigned long)choice.width,
            (unsigned long)choice.height, (unsigned long)choice.bitsPerPixel);
    print_start(&source, &resolution, &mode_check, &start);
    return 4;
  }
  if (c_game_start(&resolution.device, &resolution.mode, frames, &start) != 0) {
    fprintf(stderr, "%s\n", start.failure);
    print_start(&source, &resolution, &mode_check, &start);
    return 4;
  }
  print_start(&source, &resolution, &mode_check, &start);
  return 0;
}

/* A game that fills the record itself with strncpy, whose names may end up
 * without a terminator: the layer must stop at each array's end. */
static int resolve_unterminated(void) {
  SYSTEM_INFO system;
  char* pages;
  SetupChoice* choice;
  SetupResolution resolution;
  DWORD old;
  HRESULT result;
  GetSystemInfo(&system);
  pages = (char*)VirtualAlloc(NULL, 2 * system.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (pages == NULL ||
      !VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old)) {
    fprintf(stderr, "no guarded pages\n");
    return 1;
  }
  choice = (SetupChoice*)(pages + system.dwPageSize - sizeof(SetupChoice));
  memset(choice, 0, sizeof(*choice));
  memset(choice->deviceName, 'D', sizeof(choice->deviceName));
  memset(choice->soundName, 'S', sizeof(choice->soundName));
  choice->width = 640;
  choice->height = 480;
  choice->bitsPerPixel = 16;
  choice->soundEnabled = 1;
  memset(&resolution, 0, sizeof(resolution));
  result = D3DXResolveSetupChoice(choice, &resolution);
  printf("{\"result\": %lu, \"device\": \"%s\", \"sound\": \"%s\"}\n", (unsigned long)result,
         device_match_name(resolution.deviceMatch),
         D3DXSoundMismatchText(&resolution) != NULL ? D3DXSoundMismatchText(&resolution) : "");
  VirtualFree(pages, 0, MEM_RELEASE);
  return SUCCEEDED(result) ? 0 : 1;
}

int main(int argc, char** argv) {
  int status;
  if (argc == 2 && strcmp(argv[1], "--list") == 0) {
    HRESULT result = D3DXInitialize();
    if (FAILED(result)) {
      fprintf(stderr, "D3DXInitialize failed: 0x%08lX\n", (unsigned long)result);
      return 1;
    }
    status = c_game_list_devices(stdout) == 0 ? 0 : 1;
  } else if (argc == 2 && strcmp(argv[1], "--reentry") == 0) {
    return c_game_reentry(stdout);
  } else if (argc == 2 && strcmp(argv[1], "--unterminated") == 0) {
    status = resolve_unterminated();
  } else if (argc == 3 && strcmp(argv[1], "--start") == 0 && atoi(argv[2]) > 0) {
    status = start_game(atoi(argv[2]));
  } else {
    fprintf(stderr, "usage: c-game.exe --list | --reentry | --unterminated | --start FRAMES\n");
    return 2;
  }
  D3DXUninitialize();
  return status;
}
