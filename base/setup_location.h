// Where setup.cfg is: the one answer that the setup program (when it writes
// and shows the choice) and the game's reader share.
//
// A player on a standard account cannot write into a game installed under
// Program Files. That player's own copy lies where Windows' file
// virtualization puts a file that a legacy program writes into such a
// folder: the user's local application data, then VirtualStore, then the
// folder's path without its drive. A 32-bit game without a manifest that
// reads its folder's file, not elevated, is shown that copy by Windows;
// the layer's reader finds it on any system. The copy, when present, is
// read before the folder's file, as virtualization would.
//
// Every path is in wide characters: a folder's name may hold characters
// that the player's ANSI code page lacks.
#ifndef BASE_SETUP_LOCATION_H_
#define BASE_SETUP_LOCATION_H_

#include "platform/platform.h"

// Wide characters in a path, its terminator included.
constexpr DWORD kSetupPathRoom = 1024;

enum class SetupPlace {
  kPlayerCopy,        // the player's own copy (VirtualStore)
  kFolderFile,        // setup.cfg in the game's folder
  kBesideExecutable,  // setup.cfg beside the game's executable
};

// The places in the order they are read.
struct SetupPlaces {
  int count;
  SetupPlace place[3];
  WCHAR path[3][kSetupPathRoom];
};

// The working folder, which is the game's folder. False when the platform
// cannot say or the path does not fit.
bool WorkingFolder(WCHAR (&folder)[kSetupPathRoom]);
// The folder of the running program's file. False as above.
bool ExecutableFolder(WCHAR (&folder)[kSetupPathRoom]);

// Fills *places for the game whose folder is `folder` (a full path): the
// player's copy, when the user's local application data is known and the
// folder's path can be copied below it (a drive-letter path, or on Linux an
// absolute one, without "." or ".." parts); the folder's file; and, when
// `executableFolder` is not null and names another folder, the file beside
// the executable. A path that does not fit is left out.
void ListSetupPlaces(const WCHAR* folder, const WCHAR* executableFolder, SetupPlaces* places);

// The places for the game run from the working folder, as ListSetupPlaces
// gives them, with the executable's folder when `besideExecutable`. A
// working folder whose path cannot be had still has its own file, named
// relative to it.
void ListWorkingFolderPlaces(bool besideExecutable, SetupPlaces* places);

// The index of the first place at which anything has the name (including
// what a reader is to refuse, a folder or a FIFO), or -1 when none has.
int FirstPresentPlace(const SetupPlaces& places);

// Whether the place of a player's copy holds something.
enum class PlaceHolds {
  kNothing,
  kPlainFile,  // a file on a disk, not a link
  kNotAFile,   // a link, a folder, a FIFO or a device: never written or removed
};
PlaceHolds InspectPlace(const WCHAR* path);

// Makes the folders that the player's copy at `path` lies in, from the
// user's local application data down. True when each is a folder now; false
// with the platform's error in *error (when not null) when one cannot be
// made or a link or anything but a folder stands at a folder's place
// (ERROR_DIRECTORY).
bool MakePlayerCopyFolders(const WCHAR* path, DWORD* error);

// The UTF-8 form of a wide path, cut at a character's boundary to fit
// `room` bytes with its terminator; the empty text when it has none.
void PathToUtf8(const WCHAR* path, char* out, size_t room);

#endif  // BASE_SETUP_LOCATION_H_
