// The host's and the tests' handle on the simulated machine that stands in
// for DirectDraw, Direct3D and DirectSound on Linux.
//
// A machine is described in JSON (docs/simulated-machine.md). Loading one
// replaces the current machine completely; nothing runs on a half-read one.
// Until a machine is loaded the built-in default machine is in place.
#ifndef PLATFORM_SIM_SIM_CONTROL_H_
#define PLATFORM_SIM_SIM_CONTROL_H_

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace sim {

// The largest machine file read; real machines take a few kilobytes.
constexpr uint64_t kMaxMachineFileBytes = 4 * 1024 * 1024;

// Loads the machine described in the file at `path`. On failure returns
// false, leaves the current machine in place and sets *error to a message
// naming the file, the place in it (a JSON pointer) and the fault. Only a
// regular file of at most kMaxMachineFileBytes is read; anything else (a
// folder, a FIFO, a device) is refused at once, without waiting on it.
bool LoadMachineFile(const std::string& path, std::string* error);
// The same for JSON text; `sourceName` stands for the file in messages.
bool LoadMachineText(const std::string& text, const std::string& sourceName, std::string* error);
// Puts the built-in default machine in place.
void UseDefaultMachine();
// The JSON text of the built-in default machine.
const std::string& DefaultMachineText();

// Platform operations, by the names used in machine files and here.
//   DirectDrawEnumerateExA, DirectDrawCreateEx, SetCooperativeLevel,
//   GetDeviceIdentifier, EnumDisplayModes, QueryInterface, EnumDevices,
//   GetCaps (DirectDraw), CreateSurface, GetSurfaceDesc, CreatePalette,
//   SetPalette, CreateDevice, EnumZBufferFormats, GetDeviceCaps
//   (IDirect3DDevice7::GetCaps), EnumTextureFormats, DirectSoundEnumerateA.
// Calls of `operation` since the last ResetCalls (or load); 0 for a name
// that is not an operation.
uint64_t CallCount(const std::string& operation);
// Makes call number `nth` (1-based, counted from now) of `operation` return
// `result` instead of working; with `persistent` every later call as well.
// A planned failure comes before any failure the machine file names, and
// applies to every object. Returns false, planning nothing, for a name that
// is not an operation, for `nth` 0, and for a `result` that is not a failure
// (a "failure" that succeeded would hand the caller no object).
bool FailCall(const std::string& operation, uint64_t nth, HRESULT result, bool persistent = false);
// Runs `callback` at call number `nth` (1-based, counted from now) of
// `operation`, as soon as the call is counted and before it does anything:
// what a window hook or window procedure of the caller does when the
// platform makes or changes a window inside that call. The callback may call
// back into whoever made the call; it runs once. An exception it throws
// leaves the operation and goes to the operation's caller. Returns false,
// planning nothing, for a name that is not an operation, for `nth` 0 and
// for an empty callback.
bool CallBackDuring(const std::string& operation, uint64_t nth, std::function<void()> callback);
// Forgets planned failures and call-backs and the call counts. Loading a
// machine does this too.
void ResetCalls();

// The display's mode as SetDisplayMode set it (one display for the
// machine). All zero while the display has the desktop's mode: before any
// SetDisplayMode, after RestoreDisplayMode or the last Release of the object
// that set it. SetDisplayMode and RestoreDisplayMode are not operations:
// they are neither counted nor failed.
struct DisplayModeNow {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
};
DisplayModeNow CurrentDisplayMode();

// The desktop's size as the machine file gives it (directDraw.desktop),
// whatever mode a program set since. False, *width and *height untouched,
// for a machine that gives none.
bool DesktopSize(DWORD* width, DWORD* height);

// Simulated objects (DirectDraw, Direct3D, surfaces, palettes, devices)
// whose last reference has not been released: 0 after a clean teardown.
uint64_t LiveObjects();

}  // namespace sim

#endif  // PLATFORM_SIM_SIM_CONTROL_H_
