// The display modes a game runs in: the setup dialog offers a driver's modes
// that the table holds, and the game's side says whether a chosen mode is
// one of them. Without a team's Modes= line in setup.ini the table is the
// built-in six; with one, the team's entries replace them.
//
// The Modes= value: entries separated by commas, spaces and tabs around
// each dropped, at most kMaxAllowedModes of them:
//   WIDTHxHEIGHTxBITS   e.g. 1920x1080x32 (the x of either case)
//   desktopxBITS        the player's desktop size at BITS, e.g. desktopx32
// Widths and heights are 1 to kMaxModeSide, written in decimal digits;
// BITS is 8, 16, 24 or 32. Refresh rates are not named and never compared.
#ifndef BASE_MODE_TABLE_H_
#define BASE_MODE_TABLE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

constexpr int kMaxAllowedModes = 64;
// No display has a side this long; a larger number is a typing fault.
constexpr DWORD kMaxModeSide = 32768;

// One entry, 16 bytes as a video mode record is. A `desktop` entry has
// width and height 0 (kDesktopSide) until ResolveDesktop gives it the
// desktop's; 0 is never a mode's size, so an unresolved entry allows none.
struct AllowedMode {
  DWORD width;
  DWORD height;
  DWORD bitsPerPixel;
  DWORD refreshRate;  // 0, not compared
};
constexpr DWORD kDesktopSide = 0;

// Entries 0 .. count - 1 are in use.
struct ModeTable {
  AllowedMode entries[kMaxAllowedModes];
  int count;
};

// 512x384, 640x480 and 800x600, each at 16 and 32 bits, in that order.
const ModeTable& BuiltInModeTable();

bool IsDesktopEntry(const AllowedMode& entry);

// Reads a Modes= value into *table. False, *table unchanged, with a short
// English reason that repeats no text of the value (an entry is named by
// its place, "entry 3"), for a malformed entry, an empty one, a zero or
// too large side, other bits per pixel, or more than kMaxAllowedModes.
bool ParseModeTable(std::string_view value, ModeTable* table, std::string* reason);

// "640x480x16", "desktopx32": the entry as Modes= writes it.
std::string ModeEntryText(const AllowedMode& entry);

// The table with each desktop entry given the desktop's size. A size not
// known (either side 0) leaves those entries allowing nothing.
ModeTable ResolveDesktop(const ModeTable& table, DWORD desktopWidth, DWORD desktopHeight);

// True when an entry in use has the mode's width, height and bits per
// pixel, compared in that order.
bool TableAllows(const ModeTable& table, DWORD width, DWORD height, DWORD bitsPerPixel);

#endif  // BASE_MODE_TABLE_H_
