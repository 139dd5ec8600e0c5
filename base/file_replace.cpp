#include "base/file_replace.h"

#include <cstring>

namespace {

// Room for the target's name and the longer of the two suffixes.
constexpr size_t kNameRoom = 4096;

// Creates `name` for writing; fails when anything at all has that name, a
// link or FIFO included, and never opens what is there. The file may be
// renamed while open.
HANDLE CreateNewFile(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool Fail(DWORD code, DWORD* error) {
  if (error != nullptr) *error = code;
  return false;
}

// Makes the new file under `newName`, whatever holds that name now.
HANDLE CreateNewFileNamed(const char* newName, const char* spareName, DWORD* error) {
  HANDLE file = CreateNewFile(newName);
  if (file != INVALID_HANDLE_VALUE) return file;
  DWORD code = GetLastError();
  if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
    Fail(code, error);
    return INVALID_HANDLE_VALUE;
  }
  file = CreateNewFile(spareName);
  if (file == INVALID_HANDLE_VALUE) {
    Fail(GetLastError(), error);
    return INVALID_HANDLE_VALUE;
  }
  if (!MoveFileExA(spareName, newName, MOVEFILE_REPLACE_EXISTING)) {
    code = GetLastError();
    CloseHandle(file);
    DeleteFileA(spareName);
    Fail(code, error);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

bool ReplaceFileContents(const char* name, const void* bytes, size_t size, DWORD* error) {
  const size_t length = std::strlen(name);
  if (length == 0 || length + 5 > kNameRoom) return Fail(ERROR_FILENAME_EXCED_RANGE, error);
  if (size > 0x7FFFFFFFu) return Fail(ERROR_FILE_TOO_LARGE, error);
  char newName[kNameRoom];
  char spareName[kNameRoom];
  std::memcpy(newName, name, length);
  std::memcpy(newName + length, ".new", 5);
  std::memcpy(spareName, name, length);
  std::memcpy(spareName + length, ".tmp", 5);

  HANDLE file = CreateNewFileNamed(newName, spareName, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const DWORD wanted = static_cast<DWORD>(size);
  // A full disk shows in any of these: the write, the flush to the disk or
  // the close.
  bool written = WriteFile(file, bytes, wanted, &put, nullptr) && put == wanted;
  if (written && !FlushFileBuffers(file)) written = false;
  DWORD code = written ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && written) {
    written = false;
    code = GetLastError();
  }
  if (written && !MoveFileExA(newName, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    code = GetLastError();
  }
  if (!written) {
    DeleteFileA(newName);
    // A short write with no error of the platform's is a full disk.
    return Fail(code != ERROR_SUCCESS ? code : ERROR_DISK_FULL, error);
  }
  return true;
}
