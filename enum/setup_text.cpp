// setup.cfg as the game reads it: the setup program's three lines, and
// what an editor leaves of them once a player saved them again. A lenient
// reader would start a game on a guess; this one takes only what an editor
// adds without meaning anything (a UTF-8 byte order mark, spaces and tabs
// at a line's end, blank lines after the third, the last line end left out)
// and names the first byte of anything else, so the player can be told to
// run the setup again.
//
// Decisions beyond the writer's layout, each because the writer never
// produces the other form:
//  - numbers carry no "+", no leading zero and no "-0";
//  - a sound position below 0 is only the "[-1] DISABLED" form;
//  - a name keeps its trailing spaces and tabs (one may really end in a
//    space); whoever compares names ignores them;
//  - columns count from the first byte after a byte order mark, as an
//    editor shows the line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/plain_file.h"
#include "base/setup_location.h"
#include "enum/d3dx_setup.h"
#include "enum/export_guard.h"

namespace {

constexpr char kDriverKey[] = "D3DDRIVER:   [";
constexpr char kModeKey[] = "MODE:        [";
constexpr char kSoundKey[] = "SOUNDDRIVER: [";
constexpr char kDisabledName[] = "DISABLED";
constexpr size_t kMaxNameLength = D3DX_SETUP_TEXT_SIZE - 1;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = sizeof(kByteOrderMark) - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `name` without its trailing spaces and tabs equals `wanted`.
bool SameTrimmed(const char* name, const char* wanted) {
  size_t length = std::strlen(name);
  while (length > 0 && IsBlank(name[length - 1])) --length;
  return length == std::strlen(wanted) && std::memcmp(name, wanted, length) == 0;
}

// Walks the bytes once, keeping the line and column of the next byte. Every
// read is checked against the end; the first fault is kept and ends the
// parse.
class SetupTextCursor {
 public:
  SetupTextCursor(const char* text, size_t size, SetupParseError* error)
      : text_(text), size_(size), error_(error) {
    if (size_ >= kByteOrderMarkSize && std::memcmp(text_, kByteOrderMark, kByteOrderMarkSize) == 0) {
      next_ = kByteOrderMarkSize;
      lineStart_ = next_;
    }
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool AtEnd() const { return next_ >= size_; }
  char Peek() const { return text_[next_]; }

  void Advance() {
    if (text_[next_] == '\n') {
      ++line_;
      lineStart_ = next_ + 1;
    }
    ++next_;
  }

  // Records the fault at the next byte. The byte itself may say more than
  // what was expected there: a NUL or the end of the file.
  bool Fail(const char* message) {
    error_->line = line_;
    error_->column = Column();
    if (AtEnd()) {
      std::snprintf(error_->message, sizeof(error_->message), "file ends early: %s", message);
    } else if (Peek() == '\0') {
      std::snprintf(error_->message, sizeof(error_->message), "NUL byte");
    } else {
      std::snprintf(error_->message, sizeof(error_->message), "%s", message);
    }
    return false;
  }

  bool Expect(const char* literal, const char* message) {
    for (const char* wanted = literal; *wanted != '\0'; ++wanted) {
      if (AtEnd() || Peek() != *wanted) return Fail(message);
      Advance();
    }
    return true;
  }

  // Decimal digits as "%d" or "%u" print them: no sign here, no leading
  // zero, at most `limit`.
  bool Digits(unsigned long long limit, unsigned long long* value) {
    if (AtEnd() || !IsDigit(Peek())) return Fail("expected a digit");
    unsigned long long sum = 0;
    for (bool first = true; !AtEnd() && IsDigit(Peek()); first = false) {
      if (!first && sum == 0) return Fail("leading zero");
      sum = sum * 10 + static_cast<unsigned long long>(Peek() - '0');
      if (sum > limit) return Fail("number too large");
      Advance();
    }
    *value = sum;
    return true;
  }

  // A signed decimal number that fits an int.
  bool Integer(int* value) {
    const bool negative = !AtEnd() && Peek() == '-';
    if (negative) {
      Advance();
      if (!AtEnd() && Peek() == '0') return Fail("negative zero");
    }
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? 2147483648ULL : 2147483647ULL;
    if (!Digits(limit, &magnitude)) return false;
    *value = negative ? static_cast<int>(-static_cast<long long>(magnitude))
                      : static_cast<int>(magnitude);
    return true;
  }

  // A width, height or depth: a positive number that fits a DWORD.
  bool Dimension(DWORD* value) {
    if (!AtEnd() && Peek() == '0') return Fail("expected a positive number");
    unsigned long long number = 0;
    if (!Digits(0xFFFFFFFFull, &number)) return false;
    *value = static_cast<DWORD>(number);
    return true;
  }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) Advance();
  }

  // Spaces and tabs, then LF or CR LF; on the last line the end of the text
  // will do as well.
  bool LineEnd(bool lastLine) {
    SkipBlanks();
    if (lastLine && AtEnd()) return true;
    if (!AtEnd() && Peek() == '\r') {
      if (next_ + 1 >= size_ || text_[next_ + 1] != '\n') return Fail("CR without LF");
      Advance();
    }
    if (AtEnd() || Peek() != '\n') return Fail("expected the line end");
    Advance();
    return true;
  }

  // The rest of the line, 0 to 255 bytes, and its line end. Spaces and
  // tabs past the 255th byte are an editor's and are dropped.
  bool Name(char (&name)[D3DX_SETUP_TEXT_SIZE], bool lastLine) {
    size_t length = 0;
    while (!AtEnd() && Peek() != '\n' && Peek() != '\r') {
      if (Peek() == '\0') return Fail("NUL byte");
      if (length == kMaxNameLength) {
        const size_t past = next_;
        SkipBlanks();
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') break;
        FailAt(line_, static_cast<int>(past - lineStart_ + 1), "name longer than 255 bytes");
        return false;
      }
      name[length++] = Peek();
      Advance();
    }
    name[length] = '\0';
    return LineEnd(lastLine);
  }

  // Blank lines to the end of the text; false at the first other byte.
  bool BlankLines() {
    while (!AtEnd()) {
      SkipBlanks();
      if (AtEnd()) return true;
      if (Peek() != '\r' && Peek() != '\n') return Fail("text after the third line");
      if (!LineEnd(true)) return false;
    }
    return true;
  }

  int Line() const { return line_; }
  int Column() const { return static_cast<int>(next_ - lineStart_ + 1); }
  void FailAt(int line, int column, const char* message) {
    error_->line = line;
    error_->column = column;
    std::snprintf(error_->message, sizeof(error_->message), "%s", message);
  }

 private:
  const char* text_;
  size_t size_;
  SetupParseError* error_;
  size_t next_ = 0;
  size_t lineStart_ = 0;
  int line_ = 1;
};

bool ParseDriverLine(SetupTextCursor* in, SetupChoice* choice) {
  return in->Expect(kDriverKey, "expected \"D3DDRIVER:   [\"") && in->Integer(&choice->deviceHandle) &&
         in->Expect("] ", "expected \"] \"") && in->Name(choice->deviceName, false);
}

bool ParseModeLine(SetupTextCursor* in, SetupChoice* choice) {
  return in->Expect(kModeKey, "expected \"MODE:        [\"") && in->Integer(&choice->modeIndex) &&
         in->Expect("] ", "expected \"] \"") && in->Dimension(&choice->width) &&
         in->Expect("x", "expected \"x\"") && in->Dimension(&choice->height) &&
         in->Expect("x", "expected \"x\"") && in->Dimension(&choice->bitsPerPixel) &&
         in->LineEnd(false);
}

bool ParseSoundLine(SetupTextCursor* in, SetupChoice* choice) {
  if (!in->Expect(kSoundKey, "expected \"SOUNDDRIVER: [\"")) return false;
  const int numberColumn = in->Column();
  if (!in->Integer(&choice->soundPosition) || !in->Expect("] ", "expected \"] \"")) return false;
  const int line = in->Line();
  const int nameColumn = in->Column();
  if (!in->Name(choice->soundName, true)) return false;
  if (choice->soundPosition >= 0) {
    choice->soundEnabled = 1;
    return true;
  }
  if (choice->soundPosition < -1) {
    in->FailAt(line, numberColumn, "sound position below -1");
    return false;
  }
  if (!SameTrimmed(choice->soundName, kDisabledName)) {
    in->FailAt(line, nameColumn, "expected \"DISABLED\" after [-1]");
    return false;
  }
  choice->soundEnabled = 0;
  choice->soundName[0] = '\0';
  return true;
}

int NotParsed(HRESULT) { return 0; }
HRESULT FailureResult(HRESULT result) { return result; }

template <typename Char>
HRESULT ReadSetupFile(const Char* path, SetupChoice* choice, SetupParseError* error) {
  if (path == nullptr || choice == nullptr || error == nullptr) return E_INVALIDARG;
  // One byte more than a setup.cfg may hold tells a larger file from one of
  // exactly the largest size.
  constexpr DWORD kCapacity = static_cast<DWORD>(D3DX_SETUP_FILE_MAX_SIZE) + 1;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[kCapacity]);
  if (bytes == nullptr) return E_OUTOFMEMORY;
  DWORD size = 0;
  switch (ReadPlainFile(path, bytes.get(), kCapacity, &size)) {
    case PlainFileRead::kRead:
      break;
    case PlainFileRead::kNotPlain:
      *error = SetupParseError{0, 0, "not a plain file"};
      return E_FAIL;
    case PlainFileRead::kOpenFailed:
    case PlainFileRead::kReadFailed: {
      const DWORD platformError = GetLastError();
      return platformError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(platformError) : E_FAIL;
    }
  }
  if (size >= kCapacity) {
    *error = SetupParseError{0, 0, "larger than 64 KiB"};
    return E_FAIL;
  }
  return D3DXParseSetupText(bytes.get(), size, choice, error) != 0 ? S_OK : E_FAIL;
}

static_assert(D3DX_SETUP_PATH_SIZE == kSetupPathRoom, "one room for a path on both sides");

SetupFilePlace PublicPlace(SetupPlace place) {
  switch (place) {
    // Either folder's copy is the player's own; the path tells which.
    case SetupPlace::kPlayerCopy:
    case SetupPlace::kExecutableCopy:
      return D3DX_SETUP_PLACE_PLAYER;
    case SetupPlace::kFolderFile:
      return D3DX_SETUP_PLACE_FOLDER;
    case SetupPlace::kBesideExecutable:
      return D3DX_SETUP_PLACE_EXECUTABLE;
  }
  return D3DX_SETUP_PLACE_NONE;
}

HRESULT ReadSetupChoice(SetupChoice* choice, SetupParseError* error, SetupFileSource* source) {
  if (choice == nullptr || error == nullptr) return E_INVALIDARG;
  std::unique_ptr<SetupPlaces> places(new (std::nothrow) SetupPlaces);
  if (places == nullptr) return E_OUTOFMEMORY;
  const int present = LocateSetupChoice(places.get());
  if (source != nullptr) {
    source->place = D3DX_SETUP_PLACE_NONE;
    source->path[0] = L'\0';
    source->pathUtf8[0] = '\0';
    if (present >= 0) {
      source->place = PublicPlace(places->place[present]);
      std::memcpy(source->path, places->path[present], sizeof(source->path));
      PathToUtf8(source->path, source->pathUtf8, sizeof(source->pathUtf8));
    }
  }
  if (present < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return ReadSetupFile(places->path[present], choice, error);
}

}  // namespace

int D3DX_CALL D3DXParseSetupText(const char* text, size_t size, SetupChoice* choice,
                                 SetupParseError* error) {
  return Guarded(NotParsed, [&]() -> int {
    if (text == nullptr || choice == nullptr || error == nullptr) return 0;
    SetupTextCursor in(text, size, error);
    SetupChoice parsed{};
    if (!ParseDriverLine(&in, &parsed) || !ParseModeLine(&in, &parsed) ||
        !ParseSoundLine(&in, &parsed)) {
      return 0;
    }
    if (!in.BlankLines()) return 0;
    *choice = parsed;
    return 1;
  });
}

HRESULT D3DX_CALL D3DXReadSetupFile(const char* path, SetupChoice* choice, SetupParseError* error) {
  return Guarded(FailureResult, [&]() -> HRESULT { return ReadSetupFile(path, choice, error); });
}

HRESULT D3DX_CALL D3DXReadSetupChoice(SetupChoice* choice, SetupParseError* error,
                                      SetupFileSource* source) {
  return Guarded(FailureResult, [&]() -> HRESULT { return ReadSetupChoice(choice, error, source); });
}
