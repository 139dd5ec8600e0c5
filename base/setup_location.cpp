#include "base/setup_location.h"

#include <cstring>
#include <cwchar>

namespace {

#ifdef _WIN32
constexpr WCHAR kSeparator = L'\\';
#else
constexpr WCHAR kSeparator = L'/';
#endif
const WCHAR kFileName[] = L"setup.cfg";
const WCHAR kStoreName[] = L"VirtualStore";

bool IsSeparator(WCHAR c) { return c == L'\\' || c == L'/'; }

// A path being built in a fixed buffer; once anything did not fit it stays
// failed.
class PathBuilder {
 public:
  explicit PathBuilder(WCHAR (&out)[kSetupPathRoom]) : out_(out) { out_[0] = L'\0'; }
  void Add(const WCHAR* text, size_t length) {
    if (!ok_ || length >= kSetupPathRoom - used_) {
      ok_ = false;
      return;
    }
    std::wmemcpy(out_ + used_, text, length);
    used_ += length;
    out_[used_] = L'\0';
  }
  void Add(const WCHAR* text) { Add(text, std::wcslen(text)); }
  // One separator, unless the path ends in one.
  void Separator() {
    if (used_ == 0 || !IsSeparator(out_[used_ - 1])) Add(&kSeparator, 1);
  }
  bool ok() const { return ok_; }

 private:
  WCHAR (&out_)[kSetupPathRoom];
  size_t used_ = 0;
  bool ok_ = true;
};

// Where the folder's path begins once its drive is left out: after "C:\"
// (or "\\?\C:\"), or on Linux after the root; null for any other path, a
// share's among them, which virtualization never redirects.
const WCHAR* PathBelowDrive(const WCHAR* folder) {
#ifdef _WIN32
  if (std::wcsncmp(folder, L"\\\\?\\", 4) == 0) folder += 4;
  const WCHAR letter = folder[0];
  const bool isLetter = (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
  if (!isLetter || folder[1] != L':' || !IsSeparator(folder[2])) return nullptr;
  folder += 2;
#else
  if (!IsSeparator(folder[0])) return nullptr;
#endif
  while (IsSeparator(*folder)) ++folder;
  return folder;
}

bool IsDotPart(const WCHAR* part, size_t length) {
  return (length == 1 && part[0] == L'.') || (length == 2 && part[0] == L'.' && part[1] == L'.');
}

bool LocalAppData(WCHAR (&folder)[MAX_PATH], bool create) {
  const int which = CSIDL_LOCAL_APPDATA | (create ? CSIDL_FLAG_CREATE : 0);
  return SUCCEEDED(SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, folder)) &&
         folder[0] != L'\0';
}

// The player's copy for `folder`: local application data, VirtualStore, the
// folder's parts with single separators, setup.cfg.
bool PlayerCopyPath(const WCHAR* folder, WCHAR (&path)[kSetupPathRoom]) {
  const WCHAR* below = PathBelowDrive(folder);
  WCHAR appData[MAX_PATH];
  if (below == nullptr || !LocalAppData(appData, false)) return false;
  PathBuilder out(path);
  out.Add(appData);
  out.Separator();
  out.Add(kStoreName);
  for (const WCHAR* part = below; *part != L'\0';) {
    size_t length = 0;
    while (part[length] != L'\0' && !IsSeparator(part[length])) ++length;
    if (IsDotPart(part, length)) return false;
    if (length > 0) {
      out.Separator();
      out.Add(part, length);
    }
    part += length;
    while (IsSeparator(*part)) ++part;
  }
  out.Separator();
  out.Add(kFileName);
  return out.ok();
}

bool FileInFolder(const WCHAR* folder, WCHAR (&path)[kSetupPathRoom]) {
  if (folder[0] == L'\0') return false;
  PathBuilder out(path);
  out.Add(folder);
  out.Separator();
  out.Add(kFileName);
  return out.ok();
}

bool SameFolder(const WCHAR* a, const WCHAR* b) {
  size_t lengthA = std::wcslen(a);
  size_t lengthB = std::wcslen(b);
  while (lengthA > 1 && IsSeparator(a[lengthA - 1])) --lengthA;
  while (lengthB > 1 && IsSeparator(b[lengthB - 1])) --lengthB;
  if (lengthA != lengthB) return false;
  for (size_t i = 0; i < lengthA; ++i) {
    WCHAR x = a[i];
    WCHAR y = b[i];
#ifdef _WIN32
    // Names differing only in the case of a letter are one name to Windows.
    if (x >= L'a' && x <= L'z') x = static_cast<WCHAR>(x - L'a' + L'A');
    if (y >= L'a' && y <= L'z') y = static_cast<WCHAR>(y - L'a' + L'A');
#endif
    if (IsSeparator(x) && IsSeparator(y)) continue;
    if (x != y) return false;
  }
  return true;
}

void Append(SetupPlaces* places, SetupPlace place, bool found) {
  if (!found) return;
  places->place[places->count] = place;
  ++places->count;
}

}  // namespace

bool WorkingFolder(WCHAR (&folder)[kSetupPathRoom]) {
  const DWORD length = GetCurrentDirectoryW(kSetupPathRoom, folder);
  return length > 0 && length < kSetupPathRoom;
}

bool ExecutableFolder(WCHAR (&folder)[kSetupPathRoom]) {
  const DWORD length = GetModuleFileNameW(nullptr, folder, kSetupPathRoom);
  if (length == 0 || length >= kSetupPathRoom) return false;
  size_t end = length;
  while (end > 0 && !IsSeparator(folder[end - 1])) --end;
  if (end == 0) return false;
  // The root keeps its separator.
  if (end > 1 && folder[end - 2] != L':') --end;
  folder[end] = L'\0';
  return true;
}

void ListSetupPlaces(const WCHAR* folder, const WCHAR* executableFolder, SetupPlaces* places) {
  places->count = 0;
  Append(places, SetupPlace::kPlayerCopy, PlayerCopyPath(folder, places->path[places->count]));
  Append(places, SetupPlace::kFolderFile, FileInFolder(folder, places->path[places->count]));
  if (executableFolder != nullptr && !SameFolder(folder, executableFolder)) {
    Append(places, SetupPlace::kBesideExecutable,
           FileInFolder(executableFolder, places->path[places->count]));
  }
}

void ListWorkingFolderPlaces(bool besideExecutable, SetupPlaces* places) {
  WCHAR folder[kSetupPathRoom];
  WCHAR executable[kSetupPathRoom];
  const bool executableKnown = besideExecutable && ExecutableFolder(executable);
  if (WorkingFolder(folder)) {
    ListSetupPlaces(folder, executableKnown ? executable : nullptr, places);
    return;
  }
  places->count = 0;
  Append(places, SetupPlace::kFolderFile, true);
  std::wmemcpy(places->path[0], kFileName, sizeof(kFileName) / sizeof(kFileName[0]));
  if (executableKnown) {
    Append(places, SetupPlace::kBesideExecutable, FileInFolder(executable, places->path[1]));
  }
}

int FirstPresentPlace(const SetupPlaces& places) {
  for (int i = 0; i < places.count; ++i) {
    if (GetFileAttributesW(places.path[i]) != INVALID_FILE_ATTRIBUTES) return i;
  }
  return -1;
}

PlaceHolds InspectPlace(const WCHAR* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Anything but "not there" may hide something that must not be touched.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PlaceHolds::kNothing
                                                                           : PlaceHolds::kNotAFile;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return PlaceHolds::kNotAFile;
  }
  // A FIFO or a device looks like a file by its attributes; opening never
  // waits, and the handle says what it is.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PlaceHolds::kNotAFile;
  const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return onDisk ? PlaceHolds::kPlainFile : PlaceHolds::kNotAFile;
}

bool MakePlayerCopyFolders(const WCHAR* path, DWORD* error) {
  WCHAR appData[MAX_PATH];
  if (!LocalAppData(appData, true)) {
    if (error != nullptr) *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  const size_t rootLength = std::wcslen(appData);
  const size_t length = std::wcslen(path);
  if (length >= kSetupPathRoom || std::wcsncmp(path, appData, rootLength) != 0 ||
      !IsSeparator(path[rootLength])) {
    if (error != nullptr) *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  WCHAR folder[kSetupPathRoom];
  std::wmemcpy(folder, path, length + 1);
  for (size_t end = rootLength + 1; end < length; ++end) {
    if (!IsSeparator(folder[end])) continue;
    folder[end] = L'\0';
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        if (error != nullptr) *error = GetLastError();
        return false;
      }
      attributes = GetFileAttributesW(folder);
    }
    // A link here would lead the copy into a folder the player did not
    // mean; only a real folder is gone through.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      if (error != nullptr) *error = ERROR_DIRECTORY;
      return false;
    }
    folder[end] = path[end];
  }
  return true;
}

void PathToUtf8(const WCHAR* path, char* out, size_t room) {
  if (room == 0) return;
  out[0] = '\0';
  char whole[kSetupPathRoom * 4];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, path, -1, whole, static_cast<int>(sizeof(whole)), nullptr, nullptr);
  if (length <= 0) return;
  size_t cut = static_cast<size_t>(length) - 1;
  if (cut >= room) {
    cut = room - 1;
    while (cut > 0 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80) --cut;
  }
  std::memcpy(out, whole, cut);
  out[cut] = '\0';
}
