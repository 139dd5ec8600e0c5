// setup.cfg: three text lines that tell the game the player's choice.
//
//   D3DDRIVER:   [handle] device name
//   MODE:        [index] WIDTHxHEIGHTxDEPTH
//   SOUNDDRIVER: [position] description      or  SOUNDDRIVER: [-1] DISABLED
//
// The game reads this byte layout, so it never changes. Lines end as the
// platform's text files do.
//
// The folder is the player's, so whatever lies there under our names may be
// hostile: a link to another file, a FIFO, a device. The file is read by the
// game's own reader; it is written only into a file this program has just
// created.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/setup_state.h"
#include "base/file_replace.h"
#include "base/setup_location.h"

namespace {

// Copies a name as "%.255s" would print it, with each carriage return and
// line feed made a space: one would end the line early and give the file
// more lines than the game reads.
void CopyNameForLine(const char* name, char (&line)[kTextSize]) {
  size_t length = 0;
  for (; length < sizeof(line) - 1 && name[length] != '\0'; ++length) {
    const char c = name[length];
    line[length] = c == '\r' || c == '\n' ? ' ' : c;
  }
  line[length] = '\0';
}

// The three lines of the file for the present choice; false if they do not
// fit, which names of at most 255 characters always do.
bool FormatSetupFile(char (&text)[1024], DWORD* size) {
  char name[kTextSize];
  CopyNameForLine(deviceDescriptions[selectedDriver].name, name);
  const VideoMode& mode = modeRecords[selectedMode];
  int length =
      std::snprintf(text, sizeof(text), "D3DDRIVER:   [%d] %s%sMODE:        [%d] %dx%dx%d%s",
                    selectedDriver, name, kTextLineEnd, selectedMode, static_cast<int>(mode.width),
                    static_cast<int>(mode.height), static_cast<int>(mode.bitsPerPixel), kTextLineEnd);
  if (length < 0 || static_cast<size_t>(length) >= sizeof(text)) return false;
  const size_t used = static_cast<size_t>(length);
  if (selectedSoundRecord != nullptr && soundEnabled != 0) {
    CopyNameForLine(selectedSoundRecord->description, name);
    length = std::snprintf(text + used, sizeof(text) - used, "SOUNDDRIVER: [%d] %s%s",
                           selectedSoundPosition, name, kTextLineEnd);
  } else {
    length =
        std::snprintf(text + used, sizeof(text) - used, "SOUNDDRIVER: [-1] DISABLED%s", kTextLineEnd);
  }
  if (length < 0 || static_cast<size_t>(length) >= sizeof(text) - used) return false;
  *size = static_cast<DWORD>(used + static_cast<size_t>(length));
  return true;
}

// Whether a failed write of the folder's file means that the folder is
// closed to this player, so that the player's own copy is the place: the
// platform denied the write, and no link, folder or FIFO stands under the
// names written there (those are in the way for every player alike).
bool FolderDeniesThisPlayer(DWORD error, const WCHAR* folderFile) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) return false;
  if (InspectPlace(folderFile) == PlaceHolds::kNotAFile) return false;
  WCHAR newFile[kSetupPathRoom];
  const size_t length = std::wcslen(folderFile);
  if (length + 5 > kSetupPathRoom) return false;
  std::wmemcpy(newFile, folderFile, length);
  std::wmemcpy(newFile + length, L".new", 5);
  return InspectPlace(newFile) != PlaceHolds::kNotAFile;
}

// Once the folder's file holds the choice, the player's copy, which the game
// reads first, must not hide it. The copy is first made to hold the same
// choice and only then deleted: a kill or a failed delete in between leaves
// a copy of this choice, never an empty or torn one. The replace is a move,
// which never follows a link, so the delete then removes only a file of
// ours (Wine shows a Unix link as a plain file and deletes what it points
// at). Anything but a plain file there is left alone. True when the copy is
// gone or holds this choice.
bool RetirePlayerCopy(const WCHAR* playerCopy, const char* text, DWORD size) {
  switch (InspectPlace(playerCopy)) {
    case PlaceHolds::kNothing:
      return true;
    case PlaceHolds::kNotAFile:
      return false;
    case PlaceHolds::kPlainFile:
      break;
  }
  if (!ReplaceFileContents(playerCopy, text, size, nullptr)) return false;
  DeleteFileW(playerCopy);
  return true;
}

}  // namespace

void ReadSetupFile() {
  parsedSetup = SetupFileContents{};
  SetupParseError error;
  parsedSetup.read = SUCCEEDED(D3DXReadSetupChoice(&parsedSetup.choice, &error, nullptr));
  if (!parsedSetup.read) parsedSetup.choice = SetupChoice{};
}

bool WriteSetupFile(SetupWriteReport* report) {
  static SetupWriteReport own;
  if (report == nullptr) report = &own;
  report->outcome = SetupWriteOutcome::kFailed;
  report->folderFile[0] = L'\0';
  report->playerCopy[0] = L'\0';
  char text[1024];
  DWORD size = 0;
  if (!FormatSetupFile(text, &size)) return false;
  static SetupPlaces places;
  ListWorkingFolderPlaces(false, &places);
  const WCHAR* playerCopy = nullptr;
  for (int i = 0; i < places.count; ++i) {
    WCHAR* out = places.place[i] == SetupPlace::kPlayerCopy ? report->playerCopy : report->folderFile;
    std::memcpy(out, places.path[i], sizeof(places.path[i]));
    if (places.place[i] == SetupPlace::kPlayerCopy) playerCopy = out;
  }

  DWORD error = ERROR_SUCCESS;
  if (ReplaceFileContents(report->folderFile, text, size, &error)) {
    report->outcome = SetupWriteOutcome::kFolderFile;
    if (playerCopy != nullptr && !RetirePlayerCopy(playerCopy, text, size)) {
      report->outcome = SetupWriteOutcome::kCopyStays;
    }
    return true;
  }
  if (!FolderDeniesThisPlayer(error, report->folderFile)) return false;
  if (playerCopy == nullptr) {
    report->outcome = SetupWriteOutcome::kNoCopyPlace;
    return false;
  }
  if (InspectPlace(playerCopy) == PlaceHolds::kNotAFile) {
    report->outcome = SetupWriteOutcome::kCopyPlaceTaken;
    return false;
  }
  if (!MakePlayerCopyFolders(playerCopy, &error)) {
    report->outcome = error == ERROR_DIRECTORY ? SetupWriteOutcome::kCopyPlaceTaken
                                               : SetupWriteOutcome::kNeitherPlace;
    return false;
  }
  if (!ReplaceFileContents(playerCopy, text, size, &error)) {
    report->outcome = SetupWriteOutcome::kNeitherPlace;
    return false;
  }
  report->outcome = SetupWriteOutcome::kPlayerCopy;
  return true;
}
