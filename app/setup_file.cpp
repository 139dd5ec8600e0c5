// setup.cfg: three text lines that tell the game the player's choice.
//
//   D3DDRIVER:   [handle] device name
//   MODE:        [index] WIDTHxHEIGHTxDEPTH
//   SOUNDDRIVER: [position] description      or  SOUNDDRIVER: [-1] DISABLED
//
// The game reads this byte layout, so it never changes.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/setup_state.h"

namespace {

const char kSetupFileName[] = "setup.cfg";
// The new file is written beside the old one and moved over it only when
// complete, so an interrupted write leaves the old file, never a torn one.
const char kNewSetupFileName[] = "setup.cfg.new";

// The last token read; it keeps its content from one search to the next.
char tokenBuffer[kTextSize];

enum class NumberRead { kOk, kNotANumber, kEndOfFile };

bool IsWhiteSpace(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the next run of non-white-space characters into tokenBuffer. A
// longer token than the buffer holds is cut to its first 255 characters and
// the rest of it is skipped, so it can neither overrun the buffer nor be
// taken for a second token. False at the end of the file.
bool ReadToken(FILE* file) {
  int c;
  do {
    c = std::fgetc(file);
  } while (c != EOF && IsWhiteSpace(c));
  if (c == EOF) return false;
  size_t length = 0;
  while (c != EOF && !IsWhiteSpace(c)) {
    if (length < sizeof(tokenBuffer) - 1) tokenBuffer[length++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  tokenBuffer[length] = '\0';
  if (c != EOF) std::ungetc(c, file);
  return true;
}

bool FindKeyword(FILE* file, const char* keyword) {
  while (std::strcmp(tokenBuffer, keyword) != 0) {
    if (!ReadToken(file)) return false;
  }
  return true;
}

bool SkipPast(FILE* file, char wanted) {
  for (;;) {
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    if (c == wanted) return true;
  }
}

bool DropCharacters(FILE* file, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::fgetc(file) == EOF) return false;
  }
  return true;
}

// A signed decimal number after optional white space, as "%d" reads it, but
// one that does not fit in an int is refused instead of being undefined.
NumberRead ReadInteger(FILE* file, int* value) {
  int c;
  do {
    c = std::fgetc(file);
  } while (c != EOF && IsWhiteSpace(c));
  if (c == EOF) return NumberRead::kEndOfFile;
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = std::fgetc(file);
    if (c == EOF) return NumberRead::kEndOfFile;
  }
  if (!std::isdigit(c)) {
    std::ungetc(c, file);
    return NumberRead::kNotANumber;
  }
  long long magnitude = 0;
  while (c != EOF && std::isdigit(c)) {
    if (magnitude <= 2147483648LL) magnitude = magnitude * 10 + (c - '0');
    c = std::fgetc(file);
  }
  if (c != EOF) std::ungetc(c, file);
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue < -2147483648LL || signedValue > 2147483647LL) return NumberRead::kNotANumber;
  *value = static_cast<int>(signedValue);
  return NumberRead::kOk;
}

// The name after "[n]": one "]", one space, then the rest of the line (a
// carriage return before the line feed is not part of it). False when the
// bracket does not follow the number.
bool ReadName(FILE* file, char (&name)[kTextSize]) {
  int c = std::fgetc(file);
  if (c != ']') {
    if (c != EOF) std::ungetc(c, file);
    return false;
  }
  c = std::fgetc(file);
  if (c != ' ' && c != EOF) std::ungetc(c, file);
  size_t length = 0;
  for (c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (length < sizeof(name) - 1) name[length++] = static_cast<char>(c);
  }
  if (length > 0 && name[length - 1] == '\r') --length;
  name[length] = '\0';
  return true;
}

void ParseSetupFile(FILE* file) {
  tokenBuffer[0] = '\0';

  if (!FindKeyword(file, "D3DDRIVER:") || !SkipPast(file, '[')) return;
  int handle = 0;
  const NumberRead handleRead = ReadInteger(file, &handle);
  if (handleRead == NumberRead::kEndOfFile) return;
  if (handleRead == NumberRead::kOk && ReadName(file, parsedSetup.driverName)) {
    parsedSetup.driverRead = true;
    parsedSetup.driverHandle = handle;
  }

  if (!FindKeyword(file, "MODE:") || !SkipPast(file, '[')) return;
  int index = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  const NumberRead indexRead = ReadInteger(file, &index);
  if (indexRead == NumberRead::kEndOfFile || !DropCharacters(file, 2)) return;
  const NumberRead widthRead = ReadInteger(file, &width);
  if (widthRead == NumberRead::kEndOfFile || !DropCharacters(file, 1)) return;
  const NumberRead heightRead = ReadInteger(file, &height);
  if (heightRead == NumberRead::kEndOfFile || !DropCharacters(file, 1)) return;
  const NumberRead depthRead = ReadInteger(file, &depth);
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

  if (!FindKeyword(file, "SOUNDDRIVER:") || !SkipPast(file, '[')) return;
  int position = 0;
  if (ReadInteger(file, &position) != NumberRead::kOk || position < -1) return;
  const bool named = ReadName(file, parsedSetup.soundName);
  if (named || position == -1) {
    parsedSetup.soundRead = true;
    parsedSetup.soundPosition = position;
  }
}

}  // namespace

void ReadSetupFile() {
  parsedSetup = SetupFileContents{};
  FILE* file = std::fopen(kSetupFileName, "rt");
  if (file == nullptr) return;
  ParseSetupFile(file);
  std::fclose(file);
}

bool WriteSetupFile() {
  // "c" makes the Windows C runtime commit the data to the disk when the
  // stream is flushed; other C libraries ignore it.
  FILE* file = std::fopen(kNewSetupFileName, "wtc");
  if (file == nullptr) return false;
  bool written = std::fprintf(file, "D3DDRIVER:   [%d] %.255s\n", selectedDriver,
                              deviceDescriptions[selectedDriver].name) >= 0;
  const VideoMode& mode = modeRecords[selectedMode];
  written = std::fprintf(file, "MODE:        [%d] %dx%dx%d\n", selectedMode,
                         static_cast<int>(mode.width), static_cast<int>(mode.height),
                         static_cast<int>(mode.bitsPerPixel)) >= 0 &&
            written;
  if (selectedSoundRecord != nullptr && soundEnabled != 0) {
    written = std::fprintf(file, "SOUNDDRIVER: [%d] %.255s\n", selectedSoundPosition,
                           selectedSoundRecord->description) >= 0 &&
              written;
  } else {
    written = std::fputs("SOUNDDRIVER: [-1] DISABLED\n", file) >= 0 && written;
  }
  written = std::fflush(file) == 0 && std::ferror(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (written) {
    written = MoveFileExA(kNewSetupFileName, kSetupFileName,
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  }
  if (!written) DeleteFileA(kNewSetupFileName);
  return written;
}
