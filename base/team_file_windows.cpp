// The Windows program's side, over wide-character paths: the game's folder
// may have any name.
#include <windows.h>

#include "base/team_file.h"

// GetModuleFileNameW fills the buffer and returns its full size when the path is cut, so only a
// length below the size is a whole path. The buffer doubles from 260 up to 33280 characters; a
// path still cut at that size gives false.
bool ProgramFolder(FolderName* folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    // Cut: a longer path than MAX_PATH, which the platform allows.
    if (path.size() >= 32768) return false;
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  *folder = path.substr(0, slash);
  return true;
}

bool IsFolder(const FolderName& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

NativeString NativeFromUtf8(const std::string& text) {
  // The conversion call treats a length of zero as an error, so empty text is answered before it.
  if (text.empty()) return NativeString();
  // This first call only measures. The length is passed explicitly, so no closing zero is counted:
  // the three bytes of "ゲ" give a size of 1. Invalid UTF-8 gives 0 and so an empty result.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return NativeString();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &wide[0],
                      size);
  return wide;
}

TeamFileRead ReadTeamFile(const FolderName& folder, const std::string& name, size_t limit,
                          std::vector<unsigned char>* bytes, std::string* reason) {
  bytes->clear();
  const std::wstring path = folder + L"\\" + NativeFromUtf8(name);
  // The link itself is opened, never what it points at, and seen below.
  // Shared every way: a team's editor may hold the file open as it is read.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // CreateFileW reports failure with this value, not with null. FILE_FLAG_BACKUP_SEMANTICS lets a
  // folder open too, so that it is refused by name below and not with a bare error number.
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TeamFileRead::kMissing;
    *reason = "cannot be opened (error " + std::to_string(error) + ")";
    return TeamFileRead::kRefused;
  }
  std::string why;
  BY_HANDLE_FILE_INFORMATION information = {};
  // Asked first, because the file information below is meant for disk files. The link test then
  // precedes the folder test, since a link to a folder carries both attributes and would otherwise
  // be called a folder.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    why = "a device or pipe, not a file on a disk";
  } else if (!GetFileInformationByHandle(file, &information)) {
    why = "cannot be read (error " + std::to_string(GetLastError()) + ")";
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = "a link, not a file";
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    why = "a folder, not a file";
  } else if (information.nFileSizeHigh != 0 || information.nFileSizeLow > limit) {
    // The high half of the size counts as well: a file of 4 GiB and 10 bytes has a low half of
    // only 10.
    why = LargerThan(limit);
  } else {
    // One byte more than allowed tells a file that grew meanwhile.
    bytes->resize(limit + 1);
    size_t total = 0;
    while (total < bytes->size()) {
      DWORD read = 0;
      const DWORD wanted = static_cast<DWORD>(bytes->size() - total);
      if (!ReadFile(file, bytes->data() + total, wanted, &read, nullptr)) {
        why = "cannot be read (error " + std::to_string(GetLastError()) + ")";
        break;
      }
      // A successful read of zero bytes is the end of the file. One that shrank since the size
      // check is returned as it now stands.
      if (read == 0) break;
      total += read;
    }
    if (why.empty() && total > limit) why = LargerThan(limit);
    bytes->resize(total);
  }
  // The error numbers are already in the text by now, so closing cannot change them.
  CloseHandle(file);
  if (!why.empty()) {
    bytes->clear();
    *reason = why;
    return TeamFileRead::kRefused;
  }
  return TeamFileRead::kRead;
}
