// The game's side of setup.cfg: parse the three lines the setup program
// wrote, and find the chosen device, mode and sound device on this machine.
//
// The parser accepts exactly what the setup program writes (lines ending in
// CR LF or LF) and nothing else; what it refuses it names by line and column.
// Resolving goes through the enumeration layer's public functions and
// DirectSound's device enumeration, so it sees what the setup dialog saw.
// Everything runs on the caller's thread.
#ifndef ENUM_D3DX_SETUP_H_
#define ENUM_D3DX_SETUP_H_

#include <cstddef>

#include "enum/d3dx.h"
#include "platform/platform.h"

// The file's name in the game's working folder.
constexpr char D3DX_SETUP_FILE_NAME[] = "setup.cfg";
// Texts of setup.cfg: at most 255 characters and a terminator.
constexpr size_t D3DX_SETUP_TEXT_SIZE = 256;
// A setup.cfg is three short lines; a larger file is not one.
constexpr size_t D3DX_SETUP_FILE_MAX_SIZE = 64 * 1024;

// The player's choice as setup.cfg states it.
struct SetupChoice {
  int deviceHandle;  // the handle the device had when the player chose it
  char deviceName[D3DX_SETUP_TEXT_SIZE];
  int modeIndex;  // the mode's index in that device's plain mode list then
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  bool soundEnabled;  // false for the "[-1] DISABLED" line
  int soundPosition;  // position in the sorted sound list; -1 when disabled
  char soundName[D3DX_SETUP_TEXT_SIZE];  // empty when disabled
};

// Where and why a text is not a setup.cfg. Lines and columns count from 1;
// the column is the first byte that does not fit.
struct SetupParseError {
  int line;
  int column;
  char message[128];  // e.g. "expected \"MODE:\""; no line or column in it
};

// Parses `size` bytes at `text` (no terminator needed; a NUL byte is an
// error). True and *choice filled when the text is exactly three lines in
// the setup program's layout; otherwise false, *error filled and *choice
// left untouched. Never reads outside [text, text + size).
//
// Exactly that layout: the keywords with their padding, "[", a number, "] ",
// then the name to the line end (0 to 255 bytes; spaces, brackets,
// backslashes and keywords are part of it) or WIDTHxHEIGHTxDEPTH. Numbers
// are as "%d" prints them: an optional "-", no "+", no leading zero, no
// "-0", within an int; dimensions are positive and within a DWORD. Each line
// ends in LF or CR LF, the third one too: a file that stops without it may
// be cut short inside a name. A CR elsewhere, a NUL, a sound position below
// -1, "[-1]" with any name but DISABLED, and any byte after the third line
// end are errors.
bool D3DXParseSetupText(const char* text, size_t size, SetupChoice* choice,
                        SetupParseError* error);

// Reads and parses the file at `path` (D3DX_SETUP_FILE_NAME for the working
// folder). The file is opened for reading only, and only a plain file on a
// disk of at most D3DX_SETUP_FILE_MAX_SIZE bytes is read; opening never waits
// on a FIFO. S_OK with *choice filled; E_INVALIDARG for a null argument; the
// platform's error for a file that cannot be opened or read
// (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing one, *error not
// set); E_FAIL with *error filled for a file that is not a setup.cfg (line
// and column 0 when it is no plain file or too large).
HRESULT D3DXReadSetupFile(const char* path, SetupChoice* choice, SetupParseError* error);

// How the chosen device was found.
enum class SetupDeviceMatch {
  kNameAndHandle,  // a device of that name still has that handle
  kName,           // a device of that name, under another handle
  kDefault,        // no device of that name: the device D3DX_DEFAULT maps to
};

// How the chosen sound device was found.
enum class SetupSoundMatch {
  kDescription,  // DirectSound reports a device of that description
  kDisabled,     // the player chose no sound
  kGone,         // no device of that description is reported now
};

struct SetupResolution {
  SetupDeviceMatch deviceMatch;
  DeviceDescription device;  // the device to start
  bool modeOffered;          // the device's plain list holds the mode
  DWORD modeIndex;           // its index there, when offered
  VideoMode mode;            // the entry, when offered; else the chosen size
  SetupSoundMatch soundMatch;
  bool soundHasGuid;  // false: DirectSound's default device (null GUID)
  GUID soundGuid;     // when soundHasGuid
  char soundDescription[D3DX_SETUP_TEXT_SIZE];  // as reported now
};

// Finds `choice` on this machine through the layer (initialised and built
// here if it is not already; left running for the caller) and
// DirectSoundEnumerateA. Among several devices of the chosen name the chosen
// handle decides, else the first of them; the mode is looked up by width,
// height and depth in the resolved device's plain list (the chosen index
// decides between equal entries). A reported name matches when it reads
// back as the chosen one once written: its first 255 bytes, each CR and LF
// as a space, as the setup program writes it. S_OK whenever a device was
// found, whatever else did not match (a failed sound enumeration counts as
// the device gone); E_INVALIDARG for a null `resolution`; the layer's
// failure when it reports no device at all. On failure *resolution is left
// untouched.
HRESULT D3DXResolveSetupChoice(const SetupChoice& choice, SetupResolution* resolution);

// What the player should be told of one part of a resolution, or null when
// it matched: "device gone", "mode not offered by this device", "sound
// device gone", "sound disabled". Static texts.
const char* D3DXDeviceMismatchText(const SetupResolution& resolution);
const char* D3DXModeMismatchText(const SetupResolution& resolution);
const char* D3DXSoundMismatchText(const SetupResolution& resolution);

#endif  // ENUM_D3DX_SETUP_H_
