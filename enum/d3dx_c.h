/* The enumeration layer and the game's side of setup.cfg as a C interface:
 * what d3dx.dll exports, usable from C89, C99 and C++ and from any compiler
 * for Windows (MinGW-w64, Visual C++, clang).
 *
 * Only plain data crosses it: records the caller owns and fills through
 * pointers, DWORDs, HRESULTs and static texts. No function lets an exception
 * out, and nothing returned has to be freed, so a caller built with another
 * compiler and another C runtime can use every function.
 *
 * A program that links d3dx.dll defines D3DX_DLL before including this
 * header (the calls then go through the import table directly); a program
 * that links the static libraries defines nothing.
 *
 * Everything runs on the caller's thread; the layer is not thread-safe. The
 * platform may run the caller's own code inside a call of the layer (a
 * window hook as the first query makes its windows, a window procedure as a
 * level changes): a call of the layer from there fails with RESULT_BUSY (a
 * count with 0) and touches nothing, and the outer call goes on unharmed.
 * D3DXGetVersion, the setup.cfg parser and reader and the mismatch texts
 * hold no state of the layer and may be called from anywhere. No window or
 * object of the layer outlives D3DXUninitialize but those the caller holds
 * references to. */
#ifndef ENUM_D3DX_C_H_
#define ENUM_D3DX_C_H_

#include <stddef.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/platform.h"
#endif

#include "base/d3dx_result.h"
#include "base/hardware_levels.h"
#include "enum/d3dx_version.h"

/* __cdecl, the C compilers' own default: the exported names are the plain C
 * names on both bitnesses (no "@N" suffix to agree on between two import
 * libraries and the DLL), and a caller that leaves the macro out of a
 * function pointer type of its own still calls correctly. */
#ifdef _WIN32
#define D3DX_CALL __cdecl
#ifdef D3DX_DLL
#define D3DX_API __declspec(dllimport)
#else
#define D3DX_API
#endif
#else
#define D3DX_CALL
#define D3DX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The version ---------------------------------------------------- */

/* A version as one number, a byte a part: 1.2.3 is 0x00010203, so that a
 * later version is a larger number. */
#define D3DX_MAKE_VERSION(major, minor, patch) \
  (((DWORD)(major) << 16) | ((DWORD)(minor) << 8) | (DWORD)(patch))
/* The version of these headers (D3DX_VERSION_MAJOR, _MINOR, _PATCH and
 * D3DX_VERSION_STRING come from enum/d3dx_version.h). */
#define D3DX_VERSION D3DX_MAKE_VERSION(D3DX_VERSION_MAJOR, D3DX_VERSION_MINOR, D3DX_VERSION_PATCH)
/* The parts of a version number, for printing it. */
#define D3DX_VERSION_MAJOR_OF(version) (((DWORD)(version) >> 16) & 0xFFu)
#define D3DX_VERSION_MINOR_OF(version) (((DWORD)(version) >> 8) & 0xFFu)
#define D3DX_VERSION_PATCH_OF(version) ((DWORD)(version) & 0xFFu)

/* ---- Devices and their modes ---------------------------------------- */

/* Mode list selector: bit 0 set selects the (mode, refresh rate) pair list;
 * every other bit is ignored. */
#define VIDEOMODE_WITH_REFRESH ((DWORD)0x00000001u)

typedef struct DeviceDescription {
  DWORD handle;
  DWORD hardwareLevel;
  GUID driverGuid;
  GUID deviceTypeGuid;
  GUID deviceIdentifier;
  char name[256];
  HMONITOR monitor;
  DWORD isPrimaryDisplay;
} DeviceDescription;

typedef struct VideoMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  DWORD refreshRate;
} VideoMode;

/* The version of the layer that runs, as D3DX_MAKE_VERSION makes it: a
 * game that loads d3dx.dll compares it with the D3DX_VERSION it was built
 * with. Needs no D3DXInitialize and never fails. */
D3DX_API DWORD D3DX_CALL D3DXGetVersion(void);

/* Creates the layer's state, unbuilt; a second call does nothing. These and
 * the four below fail with RESULT_BUSY (the counts with 0) when called from
 * inside a call of the layer. */
D3DX_API HRESULT D3DX_CALL D3DXInitialize(void);
/* Tears the state down, however often D3DXInitialize ran. Every cycle of
 * D3DXInitialize, queries and D3DXUninitialize gives back all the memory
 * the layer took.
 *
 * Unloading d3dx.dll does not tear the layer down: a game that calls
 * FreeLibrary on it without D3DXUninitialize first keeps, until the process
 * ends, the layer's memory and the layer's references to each adapter's
 * DirectDraw and Direct3D objects, and so those objects too. A display mode
 * or cooperative level set through an object that D3DXGetDeviceInterfaces
 * handed over then stays after the game's own last Release, until the
 * process ends. d3dx.dat is not held: the layer has it open only inside
 * the first query. */
D3DX_API HRESULT D3DX_CALL D3DXUninitialize(void);
/* Number of devices; 0 on any failure. The first query enumerates the
 * machine. */
D3DX_API DWORD D3DX_CALL D3DXQueryDeviceCount(void);
/* Copies the description of `handle` (a device or a request) into
 * *description; on failure the record is left untouched. */
D3DX_API HRESULT D3DX_CALL D3DXGetDeviceDescription(DWORD handle, DeviceDescription* description);
/* Number of entries of the device's plain or pair mode list; 0 on any
 * failure. */
D3DX_API DWORD D3DX_CALL D3DXQueryVideoModeCount(DWORD handle, DWORD flags);
/* Copies entry `index` of the selected mode list into *mode. An empty list
 * succeeds without touching the record; on failure it is left untouched. */
D3DX_API HRESULT D3DX_CALL D3DXGetVideoMode(DWORD handle, DWORD flags, DWORD index, VideoMode* mode);

/* The platform's DirectDraw and Direct3D interfaces (ddraw.h, d3d.h); the
 * declarations alone, so that this header asks for neither. */
struct IDirectDraw7;
struct IDirect3D7;

/* Hands the caller the DirectDraw and Direct3D objects on which the layer
 * found device `handle` (a device or a request), so that a game starting
 * that device does not make them a second time: making one costs a start
 * more than anything else the layer does. The devices of one adapter (its
 * HAL, T&L HAL and software devices; D3DXGetDeviceDescription gives them
 * one deviceIdentifier) share one DirectDraw and one Direct3D object: every
 * handle of an adapter hands over the same two.
 *
 * Each is a new reference that the caller owns and ends with its own
 * Release (no C runtime crosses). Every hand-over gives the objects at
 * DDSCL_NORMAL without a window and in the desktop's mode, whatever a game
 * did with them before: a game that asks again under a handle that shares
 * them resets the level and mode its earlier references see as well. The
 * layer's own references last until D3DXUninitialize, and the objects with
 * them, so the start ends the layer once it holds its objects:
 *
 *   D3DXGetDeviceInterfaces(handle, &directDraw, &direct3D);
 *   D3DXUninitialize();   the game's references are the only ones now
 *   ... SetCooperativeLevel(window, exclusive), SetDisplayMode, the game ...
 *   direct3D->Release(); directDraw->Release();   0: the display is the
 *                                                  desktop's again
 *
 * Either pointer may be null when that object is not wanted; with both
 * null nothing is done. On failure nothing is handed over and both outputs
 * are left untouched: RESULT_NOT_INITIALIZED, RESULT_BAD_HANDLE,
 * RESULT_BUSY, the failure of the first query's enumeration, or
 * SetCooperativeLevel's when the level cannot be reset. */
D3DX_API HRESULT D3DX_CALL D3DXGetDeviceInterfaces(DWORD handle, struct IDirectDraw7** directDraw,
                                                   struct IDirect3D7** direct3D);

/* ---- The game's side of setup.cfg ----------------------------------- */

/* The file's name in the game's working folder. */
#define D3DX_SETUP_FILE_NAME "setup.cfg"
/* Texts of setup.cfg: at most 255 characters and a terminator. */
#define D3DX_SETUP_TEXT_SIZE 256
/* A setup.cfg is three short lines; a larger file is not one. */
#define D3DX_SETUP_FILE_MAX_SIZE (64 * 1024)

/* The player's choice as setup.cfg states it. */
typedef struct SetupChoice {
  int deviceHandle; /* the handle the device had when the player chose it */
  char deviceName[D3DX_SETUP_TEXT_SIZE];
  int modeIndex; /* the mode's index in that device's plain mode list then */
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  int soundEnabled;  /* 0 for the "[-1] DISABLED" line, else 1 */
  int soundPosition; /* position in the sorted sound list; -1 when disabled */
  char soundName[D3DX_SETUP_TEXT_SIZE]; /* empty when disabled */
} SetupChoice;

/* Where and why a text is not a setup.cfg. Lines and columns count from 1;
 * the column is the first byte that does not fit. */
typedef struct SetupParseError {
  int line;
  int column;
  char message[128]; /* e.g. "expected \"] \""; no line or column in it */
} SetupParseError;

/* How the chosen device was found. */
typedef enum SetupDeviceMatch {
  D3DX_DEVICE_MATCH_NAME_AND_HANDLE = 0, /* a device of that name still has that handle */
  D3DX_DEVICE_MATCH_NAME = 1,            /* a device of that name, under another handle */
  D3DX_DEVICE_MATCH_DEFAULT = 2          /* none of that name: the device D3DX_DEFAULT maps to */
} SetupDeviceMatch;

/* How the chosen sound device was found. */
typedef enum SetupSoundMatch {
  D3DX_SOUND_MATCH_DESCRIPTION = 0, /* DirectSound reports a device of that description */
  D3DX_SOUND_MATCH_DISABLED = 1,    /* the player chose no sound */
  D3DX_SOUND_MATCH_GONE = 2         /* no device of that description is reported now */
} SetupSoundMatch;

typedef struct SetupResolution {
  SetupDeviceMatch deviceMatch;
  DeviceDescription device; /* the device to start */
  int modeOffered;          /* 1 when the device's plain list holds the mode */
  DWORD modeIndex;          /* its index there, when offered */
  VideoMode mode;           /* the entry, when offered; else the chosen size */
  SetupSoundMatch soundMatch;
  int soundHasGuid; /* 0: DirectSound's default device (null GUID) */
  GUID soundGuid;   /* when soundHasGuid */
  char soundDescription[D3DX_SETUP_TEXT_SIZE]; /* as reported now */
} SetupResolution;

/* Parses `size` bytes at `text` (no terminator needed; a NUL byte is an
 * error). 1 and *choice filled when the text is the setup program's three
 * lines; otherwise 0, *error filled and *choice left untouched. 0 without
 * touching anything when an argument is null (`text` too, whatever `size`
 * says). Never reads outside [text, text + size).
 *
 * The layout: the keywords with their padding, "[", a number, "] ", then
 * the name to the line end (0 to 255 bytes; spaces, tabs, brackets,
 * backslashes and keywords are part of it) or WIDTHxHEIGHTxDEPTH. Numbers
 * are as "%d" prints them: an optional "-", no "+", no leading zero, no
 * "-0", within an int; dimensions are positive and within a DWORD. Each line
 * ends in LF or CR LF.
 *
 * What an editor adds without meaning is accepted: a UTF-8 byte order mark
 * before the first line (columns count from the byte after it), spaces and
 * tabs at the end of any line, blank lines (spaces and tabs only) after the
 * third, and no line end after the last one. A name keeps the spaces and
 * tabs at its end, up to its 255 bytes (more are dropped); the names are
 * compared without them (D3DXResolveSetupChoice, "[-1] DISABLED").
 *
 * Anything else is an error: a CR without LF, a NUL, a sound position below
 * -1, "[-1]" with any name but DISABLED, a file that ends inside the first
 * two lines, and any other byte after the third line end. */
D3DX_API int D3DX_CALL D3DXParseSetupText(const char* text, size_t size, SetupChoice* choice,
                                          SetupParseError* error);

/* Reads and parses the file at `path` (D3DX_SETUP_FILE_NAME for the working
 * folder). The file is opened for reading only, sharing it with any other
 * opener (an editor or setup.exe may write, replace or delete it meanwhile;
 * a sharing violation is tried again for about a tenth of a second), and
 * only a plain file on a disk of at most D3DX_SETUP_FILE_MAX_SIZE bytes is
 * read; opening never waits on a FIFO. S_OK with *choice filled; E_INVALIDARG for a null
 * argument; the platform's error for a file that cannot be opened or read
 * (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing one, *error not
 * set); E_FAIL with *error filled for a file that is not a setup.cfg (line
 * and column 0 with "not a plain file" for a folder, a FIFO or a device, and
 * with "larger than 64 KiB" for a file too large). */
D3DX_API HRESULT D3DX_CALL D3DXReadSetupFile(const char* path, SetupChoice* choice,
                                             SetupParseError* error);

/* Where D3DXReadSetupChoice found the player's choice. */
typedef enum SetupFilePlace {
  D3DX_SETUP_PLACE_NONE = 0,      /* no setup.cfg in any place */
  D3DX_SETUP_PLACE_PLAYER = 1,    /* the player's own copy (of either folder) */
  D3DX_SETUP_PLACE_FOLDER = 2,    /* the working folder's file */
  D3DX_SETUP_PLACE_EXECUTABLE = 3 /* the file beside the game's executable */
} SetupFilePlace;

/* Wide characters of a path in SetupFileSource, the terminator included. */
#define D3DX_SETUP_PATH_SIZE 1024

/* Which file was read, for a log or a support report. */
typedef struct SetupFileSource {
  SetupFilePlace place;
  WCHAR path[D3DX_SETUP_PATH_SIZE];        /* empty for D3DX_SETUP_PLACE_NONE */
  char pathUtf8[4 * D3DX_SETUP_PATH_SIZE]; /* the same path in UTF-8 */
} SetupFileSource;

/* Finds and reads the player's choice, so that the game need not know where
 * it lies. The places, in this order, the first at which anything at all
 * has the name being read (a folder, a FIFO, a device or a link is read, and
 * refused, never passed over):
 *  1. the player's own copy of the working folder, which setup.exe writes
 *     when that folder is closed to the player (an installed game on a
 *     standard account): %LOCALAPPDATA%\VirtualStore\ and the folder's path
 *     without its drive, where Windows' file virtualization puts such a
 *     file (on another volume than Windows':
 *     %LOCALAPPDATA%\D3DX\Volumes\LETTER\ and the path; a share or a
 *     drive's root has none);
 *  2. setup.cfg in the working folder;
 *  3. and 4. the same two for the folder of the game's executable, when it
 *     is another folder, for a game started from elsewhere (a shortcut
 *     without "Start in", a launcher).
 * A copy is named from the folder's final path, so every spelling of one
 * folder (a short name, another case, a SUBST drive, a link) finds the same
 * copy. That file is read as D3DXReadSetupFile reads one, with the same
 * results; a damaged file in an earlier place is reported, never passed
 * over for a later one. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when no
 * place holds a setup.cfg. *source, when `source` is not null, says which
 * file it was (D3DX_SETUP_PLACE_PLAYER for either copy; D3DX_SETUP_PLACE_NONE
 * and empty paths for none); E_INVALIDARG, touching nothing, when `choice` or
 * `error` is null. */
D3DX_API HRESULT D3DX_CALL D3DXReadSetupChoice(SetupChoice* choice, SetupParseError* error,
                                               SetupFileSource* source);

/* Finds *choice on this machine through the layer (initialised and built
 * here if it is not already; left running for the caller) and
 * DirectSoundEnumerateA. Among several devices of the chosen name the chosen
 * handle decides, else the first of them; the mode is looked up by width,
 * height and depth in the resolved device's plain list (the chosen index
 * decides between equal entries). A reported name matches when it reads
 * back as the chosen one once written: its first 255 bytes, each CR and LF
 * as a space, as the setup program writes it, with the spaces and tabs at
 * the end of either name not compared. S_OK whenever a device was
 * found, whatever else did not match (a failed sound enumeration counts as
 * the device gone); E_INVALIDARG for a null argument; the layer's failure
 * when it reports no device at all (RESULT_BUSY from inside a call of the
 * layer). Each name of *choice is read only within its array, terminated or
 * not. On failure *resolution is left untouched. */
D3DX_API HRESULT D3DX_CALL D3DXResolveSetupChoice(const SetupChoice* choice,
                                                  SetupResolution* resolution);

/* The choice the setup program makes for a player who makes none
 * (`setup.exe /auto`), for a game whose player has no setup.cfg yet: the
 * device, mode and sound device that would be written, as they would read
 * back, ready for D3DXResolveSetupChoice. Runs the layer (initialised and
 * built here if it is not already; left running for the caller) and
 * DirectSoundEnumerateA; writes no file.
 *
 * The device is the best the setup dialog would list: hardware transform
 * and lighting over hardware rasterisation, each as the layer's request for
 * that level answers it (a device on the primary display first), then any
 * other such device by handle, the first that offers a mode the game runs
 * in. The mode is the first entry of the game's mode table, in the table's
 * order, that the device offers. The sound device is DirectSound's default
 * one (reported without a GUID) with sounds on, sounds off when DirectSound
 * reports none.
 *
 * S_OK with *choice filled; E_INVALIDARG for a null argument;
 * RESULT_NO_HARDWARE_DEVICE when no device can be chosen; the layer's
 * failure when it reports no device at all (RESULT_BUSY from inside a call
 * of the layer). On failure *choice is left untouched. */
D3DX_API HRESULT D3DX_CALL D3DXBestSetupChoice(SetupChoice* choice);

/* What the player should be told of one part of a resolution, or null when
 * it matched (or when `resolution` is null): "device gone", "mode not
 * offered by this device", "sound device gone", "sound disabled". Static
 * texts: the caller frees nothing. */
D3DX_API const char* D3DX_CALL D3DXDeviceMismatchText(const SetupResolution* resolution);
D3DX_API const char* D3DX_CALL D3DXModeMismatchText(const SetupResolution* resolution);
D3DX_API const char* D3DX_CALL D3DXSoundMismatchText(const SetupResolution* resolution);

/* Whether the game's mode table holds a choice's mode. SetupResolution
 * keeps the layout games built against 1.0 allocate, so this answer has a
 * record of its own. */
typedef struct SetupModeCheck {
  int modeAllowed;     /* 1 when the table holds the chosen width, height and depth */
  int modeTableOfTeam; /* 1 when setup.ini's Modes= gave the table; 0 built in */
} SetupModeCheck;

/* Looks the chosen width, height and depth up in the game's mode table:
 * setup.ini's Modes= line beside the game's executable, its desktop entries
 * at the desktop's size now, or without one the setup program's six
 * built-in modes. setup.exe offers only modes the table holds, so a chosen
 * mode it lacks was written by hand or for another table. Reads setup.ini
 * and the desktop's size; needs neither the layer nor a device. S_OK with
 * *check filled; E_INVALIDARG for a null argument, *check untouched. */
D3DX_API HRESULT D3DX_CALL D3DXCheckSetupMode(const SetupChoice* choice, SetupModeCheck* check);

/* "mode not among the game's modes" when a team's Modes= table lacks the
 * mode; null when the table holds it, when the table is the built-in one
 * (which is never held against a mode), or when `check` is null. A static
 * text: the caller frees nothing. */
D3DX_API const char* D3DX_CALL D3DXModeTableMismatchText(const SetupModeCheck* check);

/* ---- The records' layout, checked by every compiler ------------------ */

/* Each record is laid out alike by every compiler of one bitness; these
 * fail to compile (an array of size -1) wherever a compiler lays one out
 * otherwise, before a program could misread a record the DLL filled. */
#define D3DX_LAYOUT_CHECK(name, condition) typedef char d3dx_layout_check_##name[(condition) ? 1 : -1]
/* Pointer-sized members (HMONITOR) and the alignment they bring. */
#define D3DX_LAYOUT_WIDE (sizeof(void*) == 8)

D3DX_LAYOUT_CHECK(dword, sizeof(DWORD) == 4);
D3DX_LAYOUT_CHECK(guid, sizeof(GUID) == 16);
D3DX_LAYOUT_CHECK(pointer, sizeof(void*) == 4 || sizeof(void*) == 8);
D3DX_LAYOUT_CHECK(monitor, sizeof(HMONITOR) == sizeof(void*));
D3DX_LAYOUT_CHECK(enum_size, sizeof(SetupDeviceMatch) == 4 && sizeof(SetupSoundMatch) == 4);

D3DX_LAYOUT_CHECK(description_size, sizeof(DeviceDescription) == (D3DX_LAYOUT_WIDE ? 328 : 320));
D3DX_LAYOUT_CHECK(description_level, offsetof(DeviceDescription, hardwareLevel) == 4);
D3DX_LAYOUT_CHECK(description_driver, offsetof(DeviceDescription, driverGuid) == 8);
D3DX_LAYOUT_CHECK(description_type, offsetof(DeviceDescription, deviceTypeGuid) == 24);
D3DX_LAYOUT_CHECK(description_identifier, offsetof(DeviceDescription, deviceIdentifier) == 40);
D3DX_LAYOUT_CHECK(description_name, offsetof(DeviceDescription, name) == 56);
D3DX_LAYOUT_CHECK(description_monitor, offsetof(DeviceDescription, monitor) == 312);
D3DX_LAYOUT_CHECK(description_primary,
                  offsetof(DeviceDescription, isPrimaryDisplay) == (D3DX_LAYOUT_WIDE ? 320 : 316));

D3DX_LAYOUT_CHECK(mode_size, sizeof(VideoMode) == 16);
D3DX_LAYOUT_CHECK(mode_rate, offsetof(VideoMode, refreshRate) == 12);

D3DX_LAYOUT_CHECK(choice_size, sizeof(SetupChoice) == 540);
D3DX_LAYOUT_CHECK(choice_device_name, offsetof(SetupChoice, deviceName) == 4);
D3DX_LAYOUT_CHECK(choice_mode_index, offsetof(SetupChoice, modeIndex) == 260);
D3DX_LAYOUT_CHECK(choice_depth, offsetof(SetupChoice, bitsPerPixel) == 272);
D3DX_LAYOUT_CHECK(choice_sound_enabled, offsetof(SetupChoice, soundEnabled) == 276);
D3DX_LAYOUT_CHECK(choice_sound_name, offsetof(SetupChoice, soundName) == 284);

D3DX_LAYOUT_CHECK(parse_error_size, sizeof(SetupParseError) == 136);
D3DX_LAYOUT_CHECK(parse_error_message, offsetof(SetupParseError, message) == 8);

D3DX_LAYOUT_CHECK(source_place, sizeof(SetupFilePlace) == 4);
D3DX_LAYOUT_CHECK(source_path, offsetof(SetupFileSource, path) == 4);
D3DX_LAYOUT_CHECK(source_utf8,
                  offsetof(SetupFileSource, pathUtf8) == 4 + D3DX_SETUP_PATH_SIZE * sizeof(WCHAR));
D3DX_LAYOUT_CHECK(source_size, sizeof(SetupFileSource) ==
                                   4 + D3DX_SETUP_PATH_SIZE * (sizeof(WCHAR) + 4));

D3DX_LAYOUT_CHECK(resolution_size, sizeof(SetupResolution) == (D3DX_LAYOUT_WIDE ? 640 : 628));
D3DX_LAYOUT_CHECK(resolution_device, offsetof(SetupResolution, device) == (D3DX_LAYOUT_WIDE ? 8 : 4));
D3DX_LAYOUT_CHECK(resolution_mode_offered,
                  offsetof(SetupResolution, modeOffered) == (D3DX_LAYOUT_WIDE ? 336 : 324));
D3DX_LAYOUT_CHECK(resolution_mode, offsetof(SetupResolution, mode) == (D3DX_LAYOUT_WIDE ? 344 : 332));
D3DX_LAYOUT_CHECK(resolution_sound_match,
                  offsetof(SetupResolution, soundMatch) == (D3DX_LAYOUT_WIDE ? 360 : 348));
D3DX_LAYOUT_CHECK(resolution_sound_guid,
                  offsetof(SetupResolution, soundGuid) == (D3DX_LAYOUT_WIDE ? 368 : 356));
D3DX_LAYOUT_CHECK(resolution_sound_description,
                  offsetof(SetupResolution, soundDescription) == (D3DX_LAYOUT_WIDE ? 384 : 372));

/* The same on both bitnesses: two ints, no pointer. */
D3DX_LAYOUT_CHECK(mode_check_size, sizeof(SetupModeCheck) == 8);
D3DX_LAYOUT_CHECK(mode_check_allowed, offsetof(SetupModeCheck, modeAllowed) == 0);
D3DX_LAYOUT_CHECK(mode_check_table, offsetof(SetupModeCheck, modeTableOfTeam) == 4);

#ifdef __cplusplus
}
#endif

#endif /* ENUM_D3DX_C_H_ */
