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
// hostile: a link to another file, a FIFO, a device. The file is read only
// when it is a plain file, and only up to a bound; it is written only into a
// file this program has just created.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/setup_state.h"
#include "base/file_replace.h"
#include "base/plain_file.h"
#include "base/setup_location.h"

namespace {

// Far more than three lines of this program's can hold; the rest of a larger
// file is not read.
constexpr DWORD kMaxSetupFileSize = 64 * 1024;

// The file as read at start-up.
char fileBytes[kMaxSetupFileSize];

// Characters of a file held in memory, read one at a time as from a stream.
class TextReader {
 public:
  TextReader(const char* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // The next character as an unsigned char, or EOF at the end.
  int Get() { return next_ < size_ ? static_cast<unsigned char>(bytes_[next_++]) : EOF; }
  // Puts back the character the last Get returned; only after one that was
  // not EOF.
  void Unget() { --next_; }

 private:
  const char* bytes_;
  size_t size_;
  size_t next_ = 0;
};

// The last token read; it keeps its content from one search to the next.
char tokenBuffer[kTextSize];

enum class NumberRead { kOk, kNotANumber, kEndOfFile };

bool IsWhiteSpace(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the next run of non-white-space characters into tokenBuffer. A
// longer token than the buffer holds is cut to its first 255 characters and
// the rest of it is skipped, so it can neither overrun the buffer nor be
// taken for a second token. False at the end of the file.
bool ReadToken(TextReader* in) {
  int c;
  do {
    c = in->Get();
  } while (c != EOF && IsWhiteSpace(c));
  if (c == EOF) return false;
  size_t length = 0;
  while (c != EOF && !IsWhiteSpace(c)) {
    if (length < sizeof(tokenBuffer) - 1) tokenBuffer[length++] = static_cast<char>(c);
    c = in->Get();
  }
  tokenBuffer[length] = '\0';
  if (c != EOF) in->Unget();
  return true;
}

bool FindKeyword(TextReader* in, const char* keyword) {
  while (std::strcmp(tokenBuffer, keyword) != 0) {
    if (!ReadToken(in)) return false;
  }
  return true;
}

bool SkipPast(TextReader* in, char wanted) {
  for (;;) {
    const int c = in->Get();
    if (c == EOF) return false;
    if (c == wanted) return true;
  }
}

bool DropCharacters(TextReader* in, int count) {
  for (int i = 0; i < count; ++i) {
    if (in->Get() == EOF) return false;
  }
  return true;
}

// A signed decimal number after optional white space, as "%d" reads it, but
// one that does not fit in an int is refused instead of being undefined.
NumberRead ReadInteger(TextReader* in, int* value) {
  int c;
  do {
    c = in->Get();
  } while (c != EOF && IsWhiteSpace(c));
  if (c == EOF) return NumberRead::kEndOfFile;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = in->Get();
    if (c == EOF) return NumberRead::kEndOfFile;
  }
  if (!std::isdigit(c)) {
    in->Unget();
    return NumberRead::kNotANumber;
  }
  long long magnitude = 0;
  while (c != EOF && std::isdigit(c)) {
    if (magnitude <= 2147483648LL) magnitude = magnitude * 10 + (c - '0');
    c = in->Get();
  }
  if (c != EOF) in->Unget();
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue < -2147483648LL || signedValue > 2147483647LL) return NumberRead::kNotANumber;
  *value = static_cast<int>(signedValue);
  return NumberRead::kOk;
}

// The name after "[n]": one "]", one space, then the rest of the line (a
// carriage return before the line feed is not part of it). False when the
// bracket does not follow the number.
bool ReadName(TextReader* in, char (&name)[kTextSize]) {
  int c = in->Get();
  if (c != ']') {
    if (c != EOF) in->Unget();
    return false;
  }
  c = in->Get();
  if (c != ' ' && c != EOF) in->Unget();
  size_t length = 0;
  for (c = in->Get(); c != EOF && c != '\n'; c = in->Get()) {
    if (length < sizeof(name) - 1) name[length++] = static_cast<char>(c);
  }
  if (length > 0 && name[length - 1] == '\r') --length;
  name[length] = '\0';
  return true;
}

void ParseSetupFile(TextReader* in) {
  tokenBuffer[0] = '\0';

  if (!FindKeyword(in, "D3DDRIVER:") || !SkipPast(in, '[')) return;
  int handle = 0;
  const NumberRead handleRead = ReadInteger(in, &handle);
  if (handleRead == NumberRead::kEndOfFile) return;
  if (handleRead == NumberRead::kOk && ReadName(in, parsedSetup.driverName)) {
    parsedSetup.driverRead = true;
    parsedSetup.driverHandle = handle;
  }

  if (!FindKeyword(in, "MODE:") || !SkipPast(in, '[')) return;
  int index = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  const NumberRead indexRead = ReadInteger(in, &index);
  if (indexRead == NumberRead::kEndOfFile || !DropCharacters(in, 2)) return;
  const NumberRead widthRead = ReadInteger(in, &width);
  if (widthRead == NumberRead::kEndOfFile || !DropCharacters(in, 1)) return;
  const NumberRead heightRead = ReadInteger(in, &height);
  if (heightRead == NumberRead::kEndOfFile || !DropCharacters(in, 1)) return;
  const NumberRead depthRead = ReadInteger(in, &depth);
  if (depthRead == NumberRead::kEndOfFile) return;
  if (indexRead == NumberRead::kOk && widthRead == NumberRead::kOk &&
      heightRead == NumberRead::kOk && depthRead == NumberRead::kOk && index >= 0 &&
      width >= 0 && height >= 0 && depth >= 0) {
    parsedSetup.modeRead = true;
    parsedSetup.modeIndex = index;
    parsedSetup.modeWidth = static_cast<DWORD>(width);
    parsedSetup.modeHeight = static_cast<DWORD>(height);
    parsedSetup.modeBitsPerPixel = static_cast<DWORD>(depth);
  }

  if (!FindKeyword(in, "SOUNDDRIVER:") || !SkipPast(in, '[')) return;
  int position = 0;
  if (ReadInteger(in, &position) != NumberRead::kOk || position < -1) return;
  const bool named = ReadName(in, parsedSetup.soundName);
  if (named || position == -1) {
    parsedSetup.soundRead = true;
    parsedSetup.soundPosition = position;
  }
}

// Reads at most kMaxSetupFileSize bytes of the setup.cfg the game would read
// into fileBytes; the number read, or 0 when there is no plain file of that
// name to read. Opening never waits for the other end of a FIFO, and a device
// is not read at all.
DWORD LoadSetupFile() {
  static SetupPlaces places;
  ListWorkingFolderPlaces(false, &places);
  const int present = FirstPresentPlace(places);
  DWORD size = 0;
  if (present < 0 ||
      ReadPlainFile(places.path[present], fileBytes, sizeof(fileBytes), &size) != PlainFileRead::kRead) {
    return 0;
  }
  return size;
}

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

}  // namespace

void ReadSetupFile() {
  parsedSetup = SetupFileContents{};
  TextReader in(fileBytes, LoadSetupFile());
  ParseSetupFile(&in);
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
    // Only a plain file: a link there may lead to any file of the player's.
    // Wine shows a Unix link as a plain file and deletes what it points at,
    // so the name is first made to hold an empty file of ours (a move, which
    // never follows a link), and only that file is deleted.
    if (playerCopy != nullptr && InspectPlace(playerCopy) == PlaceHolds::kPlainFile &&
        ReplaceFileContents(playerCopy, text, 0, nullptr)) {
      DeleteFileW(playerCopy);
    }
    if (playerCopy != nullptr && GetFileAttributesW(playerCopy) != INVALID_FILE_ATTRIBUTES) {
      report->outcome = SetupWriteOutcome::kCopyStays;
    }
    return true;
  }
  if (!FolderDeniesThisPlayer(error, report->folderFile) || playerCopy == nullptr) return false;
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
