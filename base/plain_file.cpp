#include "base/plain_file.h"

namespace {

// Every sharing is granted: an editor or a backup program may hold the file
// open for writing, and the setup program may replace it (a move over it)
// while it is read.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A replace holds the name for an instant; a reader that meets it tries
// again this often, this long apart, before it reports the violation.
constexpr int kSharingRetries = 20;
constexpr DWORD kSharingRetryMilliseconds = 5;

HANDLE OpenOnce(const char* path) {
  return CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}
HANDLE OpenOnce(const WCHAR* path) {
  return CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

template <typename Char>
HANDLE OpenForReading(const Char* path) {
  HANDLE file = OpenOnce(path);
  for (int retry = 0; file == INVALID_HANDLE_VALUE && retry < kSharingRetries; ++retry) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
    Sleep(kSharingRetryMilliseconds);
    file = OpenOnce(path);
  }
  return file;
}

DWORD AttributesOf(const char* path) { return GetFileAttributesA(path); }
DWORD AttributesOf(const WCHAR* path) { return GetFileAttributesW(path); }

// Windows opens no folder for reading (ERROR_ACCESS_DENIED) and the POSIX
// substitute opens one but cannot read it: either way a folder is no file
// to read, whatever error the platform gave.
template <typename Char>
bool IsFolder(const Char* path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

template <typename Char>
PlainFileRead Read(const Char* path, void* buffer, DWORD capacity, DWORD* size) {
  *size = 0;
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsFolder(path)) return PlainFileRead::kNotPlain;
    SetLastError(error);
    return PlainFileRead::kOpenFailed;
  }
  // A read from a pipe or a device may block for ever or never end.
  PlainFileRead outcome = PlainFileRead::kNotPlain;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    DWORD read = 0;
    if (ReadFile(file, buffer, capacity, &read, nullptr)) {
      *size = read;
      outcome = PlainFileRead::kRead;
    } else {
      outcome = IsFolder(path) ? PlainFileRead::kNotPlain : PlainFileRead::kReadFailed;
    }
  }
  // Closing must not overwrite the error the caller is to read.
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return outcome;
}

}  // namespace

PlainFileRead ReadPlainFile(const char* path, void* buffer, DWORD capacity, DWORD* size) {
  return Read(path, buffer, capacity, size);
}

PlainFileRead ReadPlainFile(const WCHAR* path, void* buffer, DWORD capacity, DWORD* size) {
  return Read(path, buffer, capacity, size);
}
