#include "base/file_replace.h"

#include <cstring>
#include <cwchar>

namespace {

// Room for the target's name and the longer of the two suffixes.
constexpr size_t kNameRoom = 4096;

// The platform's calls by the width of the name's characters, so that one
// procedure serves both.
HANDLE CreateNewFileAt(const char* name, DWORD attributes) {
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes,
                     nullptr);
}
HANDLE CreateNewFileAt(const WCHAR* name, DWORD attributes) {
  return CreateFileW(name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes,
                     nullptr);
}
BOOL MoveFileTo(const char* from, const char* to, DWORD flags) { return MoveFileExA(from, to, flags); }
BOOL MoveFileTo(const WCHAR* from, const WCHAR* to, DWORD flags) {
  return MoveFileExW(from, to, flags);
}
BOOL DeleteFileAt(const char* name) { return DeleteFileA(name); }
BOOL DeleteFileAt(const WCHAR* name) { return DeleteFileW(name); }
size_t NameLength(const char* name) { return std::strlen(name); }
size_t NameLength(const WCHAR* name) { return std::wcslen(name); }

// Creates `name` for writing; fails when anything at all has that name, a
// link or FIFO included, and never opens what is there. The file may be
// renamed while open.
template <typename Char>
HANDLE CreateNewFile(const Char* name) {
  return CreateNewFileAt(name, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
}

bool Fail(DWORD code, DWORD* error) {
  if (error != nullptr) *error = code;
  return false;
}

// Makes the new file under `newName`, whatever holds that name now.
template <typename Char>
HANDLE CreateNewFileNamed(const Char* newName, const Char* spareName, DWORD* error) {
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
  if (!MoveFileTo(spareName, newName, MOVEFILE_REPLACE_EXISTING)) {
    code = GetLastError();
    CloseHandle(file);
    DeleteFileAt(spareName);
    Fail(code, error);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// NAME with a four-character suffix such as ".new".
template <typename Char>
void WithSuffix(const Char* name, size_t length, const char* suffix, Char (&out)[kNameRoom]) {
  for (size_t i = 0; i < length; ++i) out[i] = name[i];
  for (size_t i = 0; i < 5; ++i) out[length + i] = static_cast<Char>(suffix[i]);
}

template <typename Char>
bool Replace(const Char* name, const void* bytes, size_t size, DWORD* error) {
  const size_t length = NameLength(name);
  if (length == 0 || length + 5 > kNameRoom) return Fail(ERROR_FILENAME_EXCED_RANGE, error);
  if (size > 0x7FFFFFFFu) return Fail(ERROR_FILE_TOO_LARGE, error);
  Char newName[kNameRoom];
  Char spareName[kNameRoom];
  WithSuffix(name, length, ".new", newName);
  WithSuffix(name, length, ".tmp", spareName);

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
  if (written && !MoveFileTo(newName, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    code = GetLastError();
  }
  if (!written) {
    DeleteFileAt(newName);
    // A short write with no error of the platform's is a full disk.
    return Fail(code != ERROR_SUCCESS ? code : ERROR_DISK_FULL, error);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const char* name, const void* bytes, size_t size, DWORD* error) {
  return Replace(name, bytes, size, error);
}

bool ReplaceFileContents(const WCHAR* name, const void* bytes, size_t size, DWORD* error) {
  return Replace(name, bytes, size, error);
}
