// The wide-character file calls: each converts its paths to UTF-8, the
// host's own encoding of names, and runs its narrow twin.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell_folders.h"
#include "utf8_text.h"
#include "win32_file.h"

namespace {

// The UTF-8 path, or false with the last error set.
bool Narrow(LPCWSTR path, std::string* out) {
  if (path == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!host::AppendUtf8FromWide(path, std::char_traits<WCHAR>::length(path), out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  return true;
}

// Copies a host text into a caller's buffer as GetCurrentDirectoryW does.
DWORD CopyOut(const std::string& text, DWORD size, LPWSTR buffer) {
  std::wstring wide;
  if (!host::AppendWideFromUtf8(text.data(), text.size(), &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // A result below `size` means the text was copied, a larger one is the room needed: "abc"
  // returns 4 for a size of 3, and 3 for a size of 4. The terminator counts only in the needed
  // room.
  if (buffer == nullptr || wide.size() + 1 > size) return static_cast<DWORD>(wide.size() + 1);
  std::char_traits<WCHAR>::copy(buffer, wide.c_str(), wide.size() + 1);
  return static_cast<DWORD>(wide.size());
}

// Hands a converted text to the caller as the conversion calls do: its size
// when `size` is 0, else the text when it fits.
template <typename Text>
int Deliver(const Text& text, typename Text::value_type* out, int size) {
  // The first test keeps the count within a positive int, even when the caller only asks for the
  // size.
  if (text.size() > 0x7FFFFFFFu || (size != 0 && text.size() > static_cast<size_t>(size))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // No terminator is added here; the text holds one only if the caller's length took it in.
  if (size != 0) std::char_traits<typename Text::value_type>::copy(out, text.data(), text.size());
  return static_cast<int>(text.size());
}

}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile) {
  std::string path;
  if (!Narrow(fileName, &path)) return INVALID_HANDLE_VALUE;
  return CreateFileA(path.c_str(), desiredAccess, shareMode, attributes, creationDisposition,
                     flagsAndAttributes, templateFile);
}

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  std::string path;
  return Narrow(fileName, &path) ? DeleteFileA(path.c_str()) : FALSE;
}

BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  std::string from;
  std::string to;
  // Both names are converted before anything moves, and the first that fails leaves its own last
  // error.
  if (!Narrow(existingFileName, &from) || !Narrow(newFileName, &to)) return FALSE;
  return MoveFileExA(from.c_str(), to.c_str(), flags);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES attributes) {
  std::string path;
  return Narrow(pathName, &path) ? CreateDirectoryA(path.c_str(), attributes) : FALSE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  std::string path;
  return Narrow(fileName, &path) ? GetFileAttributesA(path.c_str()) : INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::string folder(4096, '\0');
  // ERANGE means the buffer was too small, so it doubles from 4096 up to 2 MiB before giving up.
  // ENOENT means the current folder has been deleted.
  while (::getcwd(&folder[0], folder.size()) == nullptr) {
    if (errno != ERANGE || folder.size() > (1u << 20)) {
      SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
      return 0;
    }
    folder.resize(folder.size() * 2);
  }
  // Cuts the unused zeros off; otherwise they would be converted and counted as part of the path.
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return CopyOut(folder, size, buffer);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  // Only the running program itself, a null module, can be named. Refusing a size of 0 also keeps
  // `size - 1` below from wrapping around.
  if (module != nullptr || fileName == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
  // readlink cuts a long name without saying so, so a result that fills the buffer is treated as a
  // failure.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  path.resize(static_cast<size_t>(length));
  std::wstring wide;
  if (!host::AppendWideFromUtf8(path.data(), path.size(), &wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Unlike CopyOut, this fills a short buffer with the start of the path: "/bin/x" with a size of
  // 4 leaves "/bi" and a terminator, and returns 4.
  if (wide.size() + 1 > size) {
    std::char_traits<WCHAR>::copy(fileName, wide.c_str(), size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::char_traits<WCHAR>::copy(fileName, wide.c_str(), wide.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) {
  std::string path;
  if (!Narrow(shortPath, &path)) return 0;
  // The path must exist, but it comes back as it was given, with no short name expanded. On
  // failure the last error is the one GetFileAttributesA set.
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  return CopyOut(path, size, longPath);
}

// Converts into a local string first, so the caller's buffer stays untouched when the conversion
// fails or the result does not fit.
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR narrow, int narrowSize, LPCSTR, BOOL* usedDefaultChar) {
  // Stays FALSE, because a character without a UTF-8 form fails the call instead of being replaced
  // by a default.
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
  if (codePage != CP_UTF8 || flags != 0 || wide == nullptr || wideLength < -1 ||
      narrowSize < 0 || (narrow == nullptr && narrowSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted too: L"ab" gives 3, while an explicit length
  // of 2 gives 2 and no terminator.
  const size_t length = wideLength == -1 ? std::char_traits<WCHAR>::length(wide) + 1
                                         : static_cast<size_t>(wideLength);
  std::string text;
  if (!host::AppendUtf8FromWide(wide, length, &text)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(text, narrow, narrowSize);
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR narrow, int narrowLength,
                               LPWSTR wide, int wideSize) {
  if (codePage != CP_UTF8 || flags != 0 || narrow == nullptr || narrowLength < -1 ||
      wideSize < 0 || (wide == nullptr && wideSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Counts bytes, not characters: "é" passed with -1 is 3 bytes with its terminator and yields 2
  // wide characters.
  const size_t length =
      narrowLength == -1 ? std::strlen(narrow) + 1 : static_cast<size_t>(narrowLength);
  std::wstring text;
  // One malformed sequence fails the whole call even with flags of 0; the U+FFFD text is dropped
  // with the local string.
  if (!host::AppendWideFromUtf8(narrow, length, &text)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(text, wide, wideSize);
}
