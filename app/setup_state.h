// The setup program's state: fixed-capacity tables that live for the whole
// run and are touched only on the thread that runs the dialog.
#ifndef APP_SETUP_STATE_H_
#define APP_SETUP_STATE_H_

#include "base/setup_location.h"
#include "enum/d3dx.h"
#include "enum/d3dx_setup.h"
#include "enum/setup_offer.h"
#include "platform/platform.h"

constexpr int kMaxSoundDevices = 20;
// Texts in the tables and in setup.cfg: 255 characters and a terminator.
constexpr int kTextSize = 256;

// The files the program writes end their lines as the platform's text
// files do.
#ifdef _WIN32
constexpr char kTextLineEnd[] = "\r\n";
#else
constexpr char kTextLineEnd[] = "\n";
#endif

struct SoundDeviceRecord {
  GUID guid;  // all zero for the device reported without one
  char description[kTextSize];
};

// What ReadSetupFile found in the setup.cfg the game reads, parsed as the
// game parses it: a file the game would refuse reads as nothing.
struct SetupFileContents {
  bool read;
  SetupChoice choice;
};

extern DWORD deviceCount;
extern DeviceDescription deviceDescriptions[kMaxDescribedDevices];
extern DWORD modeCount;
// Room for every mode the dialog may fetch: the first kMaxFetchedModes of a
// driver's plain list under the built-in table, up to kMaxTeamFetchedModes
// under a team's. Element i is always mode i of that list, the index
// setup.cfg names.
extern VideoMode modeRecords[kMaxTeamFetchedModes];
extern int listedModeIndex[kMaxTeamFetchedModes];
extern int listedModeCount;
extern int selectedDriver;
extern int selectedMode;
extern int selectedSoundPosition;
extern SoundDeviceRecord* selectedSoundRecord;
extern int soundEnabled;

extern SoundDeviceRecord soundDevices[kMaxSoundDevices];
extern DWORD soundDeviceCount;

extern SetupFileContents parsedSetup;

// The dialog's procedure; WM_INITDIALOG's parameter is the program's
// instance, where its resources are.
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads the game team's setup.ini (and the logo it names) beside the
// program for the language the dialog speaks, before the dialog is made;
// true when it gives a text of its own, which the dialog must then take in
// Unicode. The dialog shows it at WM_INITDIALOG.
bool LoadSetupBranding();

namespace bmp {
struct Image;
}

// Shows the logo at the size of its frame in the template, which grows with
// the dialog's font at a higher DPI: the program's own picture, or the
// game team's `picture` (null for none) scaled to fit with its proportions
// kept. The bitmap made for it is the dialog's until ReleaseFittedLogo, at
// WM_DESTROY.
void FitLogoToFrame(HWND dialog, HINSTANCE instance, const bmp::Image* picture);
void ReleaseFittedLogo(HWND dialog);

// Adds one reported sound device to the list whose window `context` is.
BOOL CALLBACK SoundDeviceCallback(LPGUID guid, LPCSTR description, LPCSTR module,
                                  LPVOID context);

// How WriteSetupFile ended, and where.
enum class SetupWriteOutcome {
  kFolderFile,      // the game's folder's file was written
  kCopyStays,       // as kFolderFile, but the copy's place, which the game reads first,
                    // holds something else than this choice that could not be removed
  kPlayerCopy,      // the folder denied this player; the player's own copy was written
  kFailed,          // the folder's file could not be written; nothing else was tried
  kNeitherPlace,    // the folder denied this player, and the own copy failed as well
  kCopyPlaceTaken,  // the folder denied this player; a link, folder or FIFO holds the copy's place
  kNoCopyPlace,     // the folder denied this player, who has no copy of it (a share, a
                    // drive's root, a path too long)
};
struct SetupWriteReport {
  SetupWriteOutcome outcome;
  WCHAR folderFile[kSetupPathRoom];  // empty when the working folder is unknown
  WCHAR playerCopy[kSetupPathRoom];  // empty when there is no place for one
};

// Writes the choice to setup.cfg in the working folder, replacing the old
// file only once the new one is complete. Writes only into a file it has just
// created, never through a link, and a setup.cfg that is a link is replaced,
// not followed. Carriage returns and line feeds in names are written as
// spaces.
//
// When the folder denies this player (access denied, a read-only folder or
// file) and nothing but a file lies under the names it writes there, the
// same rules write the player's own copy instead, its folders made as
// needed; a link, FIFO or folder at the copy's place is never written
// through. Once the folder's file is written, a plain file at the copy's
// place is removed, so that an older choice never hides this one: first the
// new choice is written into it, so that at every instant (a kill, a failed
// delete) the copy holds the old choice or this one, never less; anything
// else there is left alone and reported (kCopyStays), as is a copy that
// could neither take the new choice nor be removed.
//
// True when the choice was written to one of the two places. False when
// not (a full disk among the causes); every file is then as it was. The
// report, when not null, says which and names both places.
bool WriteSetupFile(SetupWriteReport* report = nullptr);
// Parses into parsedSetup the setup.cfg that the game would read, with the
// game's own reader (D3DXReadSetupChoice): the same places in the same
// order, the same parser. A missing, damaged or refused file (a FIFO or a
// device among them, never waited for) leaves parsedSetup.read false.
void ReadSetupFile();

#endif  // APP_SETUP_STATE_H_
