#include "base/plain_file.h"

namespace {

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE OpenForReading(const WCHAR* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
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
