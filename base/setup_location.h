// Where setup.cfg is: the one answer that the setup program (when it writes
// and shows the choice), the game's reader and devinfo share, so that they
// never disagree on which file holds a player's choice.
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
// A folder's copy is named from what the folder is, not from how it was
// spelt: its final path (links, a SUBST drive, a short name, another case
// and a trailing dot all resolved), so that every way of reaching one
// folder reaches one copy. Windows virtualizes only the system volume; a
// folder on another local volume has its copy below D3DX\Volumes\LETTER in
// the local application data, so that C:\X and D:\X keep theirs apart. A
// share and a drive's root have none.
//
// Every path is in wide characters: a folder's name may hold characters
// that the player's ANSI code page lacks.
#ifndef BASE_SETUP_LOCATION_H_
#define BASE_SETUP_LOCATION_H_

#include "platform/platform.h"

// Wide characters in a path, its terminator included.
constexpr DWORD kSetupPathRoom = 1024;
constexpr int kMaxSetupPlaces = 4;

enum class SetupPlace {
  kPlayerCopy,        // the player's own copy of the working folder
  kFolderFile,        // setup.cfg in the working folder
  kExecutableCopy,    // the player's own copy of the executable's folder
  kBesideExecutable,  // setup.cfg beside the game's executable
};

// Why a folder has no player's copy.
enum class NoCopy {
  kNone,         // it has one
  kNoAppData,    // the user's local application data is unknown
  kShare,        // a folder on a share, which is never redirected
  kDriveRoot,    // a drive's root (on Linux the root), which many games share
  kNotFullPath,  // a relative path, or one with "." or ".." parts left
  kTooLong,      // the copy's path would not fit
};

// The places in the order they are read.
struct SetupPlaces {
  int count;
  SetupPlace place[kMaxSetupPlaces];
  WCHAR path[kMaxSetupPlaces][kSetupPathRoom];
  NoCopy workingFolderCopy;  // why the working folder has no copy, if not
};

// The working folder, which is the game's folder. False when the platform
// cannot say or the path does not fit.
bool WorkingFolder(WCHAR (&folder)[kSetupPathRoom]);
// The folder of the running program's file. False as above (a program path
// of kSetupPathRoom characters or more among the causes).
bool ExecutableFolder(WCHAR (&folder)[kSetupPathRoom]);

// The folder's identity: its final path as the platform names it once open
// (links and aliases resolved, the case on the disk), else its long path
// name, else `folder` as it stands. A verbatim prefix ("\\?\") is left out.
// False when not even `folder` fits.
bool FolderIdentity(const WCHAR* folder, WCHAR (&identity)[kSetupPathRoom]);

// The player's copy for the folder whose identity is `identity`; NoCopy::kNone
// with *path filled, else why there is none.
NoCopy PlayerCopyPath(const WCHAR* identity, WCHAR (&path)[kSetupPathRoom]);

// Fills *places for the game whose working folder is `folder` (a full path):
// that folder's copy and its file; then, when `executableFolder` is not null
// and is another folder by identity, that folder's copy and its file. A
// path that does not fit is left out, never cut.
void ListSetupPlaces(const WCHAR* folder, const WCHAR* executableFolder, SetupPlaces* places);

// The places for the game run from the working folder, as ListSetupPlaces
// gives them, with the executable's folder when `besideExecutable`. A
// working folder whose path cannot be had still has its own file, named
// relative to it (and no copy: NoCopy::kNotFullPath).
void ListWorkingFolderPlaces(bool besideExecutable, SetupPlaces* places);

// Whether a platform error of a look at a name means that nothing has the
// name (a missing file or folder on the way, a name no file can have).
bool NameIsAbsent(DWORD error);

// The index of the first place at which anything has the name (including
// what a reader is to refuse: a folder, a FIFO, a device, a link, a name
// the platform cannot even look at), or -1 when none has.
int FirstPresentPlace(const SetupPlaces& places);

// Which file holds this player's choice for the program run now: fills
// *places (ListWorkingFolderPlaces with the executable's folder) and returns
// FirstPresentPlace, -1 for none. The game's reader, the setup program's
// preselection and devinfo all ask this.
int LocateSetupChoice(SetupPlaces* places);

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
