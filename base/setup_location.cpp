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
// The copies of folders on another volume than Windows', which Windows does
// not virtualize: below the layer's own folder, one folder a drive.
const WCHAR kLayerFolderName[] = L"D3DX";
const WCHAR kVolumesName[] = L"Volumes";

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

#ifdef _WIN32
bool IsLetter(WCHAR c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
WCHAR Upper(WCHAR c) { return c >= L'a' && c <= L'z' ? static_cast<WCHAR>(c - L'a' + L'A') : c; }
#endif

// Where a path's own parts begin once its drive is left out, with the
// drive's letter in *drive (0 on Linux, which has none); null for a path
// that names no drive, a share's among them.
const WCHAR* PathBelowDrive(const WCHAR* folder, WCHAR* drive) {
  *drive = 0;
#ifdef _WIN32
  if (!IsLetter(folder[0]) || folder[1] != L':' || !IsSeparator(folder[2])) return nullptr;
  *drive = Upper(folder[0]);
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

// Whether a folder on `drive` lies where Windows virtualizes: the volume
// that holds Windows. Linux has one tree, all of it that volume.
bool OnSystemVolume(WCHAR drive) {
#ifdef _WIN32
  WCHAR windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // Without an answer C: is the system volume, as on nearly every machine.
  const WCHAR system = length >= 2 && length < MAX_PATH && windows[1] == L':' ? Upper(windows[0]) : L'C';
  return drive == system;
#else
  (void)drive;
  return true;
#endif
}

// A letter drive that is really a share mapped to a letter: its final path
// names the share, but a fallback spelling may still show the letter.
bool IsRemoteDrive(WCHAR drive) {
#ifdef _WIN32
  const WCHAR root[] = {drive, L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
#else
  (void)drive;
  return false;
#endif
}

// A path with its verbatim prefix left out: "\\?\C:\x" as "C:\x" and
// "\\?\UNC\srv\share" as "\\srv\share", in place.
void StripVerbatimPrefix(WCHAR (&path)[kSetupPathRoom]) {
  if (std::wcsncmp(path, L"\\\\?\\", 4) != 0) return;
  const size_t length = std::wcslen(path);
  if (std::wcsncmp(path + 4, L"UNC\\", 4) == 0) {
    // "\\?\UNC\" becomes "\\": six characters fewer.
    std::wmemmove(path + 2, path + 8, length - 8 + 1);
    return;
  }
  std::wmemmove(path, path + 4, length - 4 + 1);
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

// A drive letter that SUBST (or DefineDosDevice) made for a folder, as that
// folder's own path, in place. Windows' final path has it resolved already;
// Wine's keeps the letter. A few levels at most: an alias of an alias.
void ResolveSubstitutedDrive(WCHAR (&path)[kSetupPathRoom]) {
#ifdef _WIN32
  for (int level = 0; level < 4; ++level) {
    if (!IsLetter(path[0]) || path[1] != L':') return;
    const WCHAR device[] = {path[0], L':', L'\0'};
    WCHAR target[kSetupPathRoom];
    // A disk's own letter maps to a device (\Device\HarddiskVolume1); a
    // substituted one to another path: \??\C:\folder.
    if (QueryDosDeviceW(device, target, kSetupPathRoom) == 0 || std::wcsncmp(target, L"\\??\\", 4) != 0 ||
        !IsLetter(target[4]) || target[5] != L':') {
      return;
    }
    const WCHAR* base = target + 4;
    size_t baseLength = std::wcslen(base);
    while (baseLength > 0 && IsSeparator(base[baseLength - 1])) --baseLength;
    const WCHAR* rest = path + 2;
    const size_t restLength = std::wcslen(rest);
    if (baseLength + restLength + 2 > kSetupPathRoom) return;
    WCHAR resolved[kSetupPathRoom];
    std::wmemcpy(resolved, base, baseLength);
    std::wmemcpy(resolved + baseLength, rest, restLength + 1);
    if (resolved[baseLength] == L'\0') {
      resolved[baseLength] = L'\\';
      resolved[baseLength + 1] = L'\0';
    }
    std::wmemcpy(path, resolved, std::wcslen(resolved) + 1);
  }
#else
  (void)path;
#endif
}

// The final path, else the long name, else the spelling.
bool SpeltIdentity(const WCHAR* folder, WCHAR (&identity)[kSetupPathRoom]) {
  identity[0] = L'\0';
  // Opening asks for no right to the folder's content, only its name.
  HANDLE handle = CreateFileW(folder, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    const DWORD length = GetFinalPathNameByHandleW(handle, identity, kSetupPathRoom,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length > 0 && length < kSetupPathRoom) {
      StripVerbatimPrefix(identity);
      return true;
    }
  }
  const DWORD length = GetLongPathNameW(folder, identity, kSetupPathRoom);
  if (length > 0 && length < kSetupPathRoom) {
    StripVerbatimPrefix(identity);
    return true;
  }
  const size_t spelt = std::wcslen(folder);
  if (spelt >= kSetupPathRoom) return false;
  std::wmemcpy(identity, folder, spelt + 1);
  StripVerbatimPrefix(identity);
  return true;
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

bool FolderIdentity(const WCHAR* folder, WCHAR (&identity)[kSetupPathRoom]) {
  if (!SpeltIdentity(folder, identity)) return false;
  WCHAR resolved[kSetupPathRoom];
  std::wmemcpy(resolved, identity, std::wcslen(identity) + 1);
  ResolveSubstitutedDrive(resolved);
  // The folder behind a substituted drive, named as the disk names it.
  if (std::wcscmp(resolved, identity) != 0 && !SpeltIdentity(resolved, identity)) {
    std::wmemcpy(identity, resolved, std::wcslen(resolved) + 1);
  }
  return true;
}

NoCopy PlayerCopyPath(const WCHAR* identity, WCHAR (&path)[kSetupPathRoom]) {
  path[0] = L'\0';
  WCHAR drive = 0;
  const WCHAR* below = PathBelowDrive(identity, &drive);
  if (below == nullptr) {
    const bool share = IsSeparator(identity[0]) && IsSeparator(identity[1]);
    return share ? NoCopy::kShare : NoCopy::kNotFullPath;
  }
  if (drive != 0 && IsRemoteDrive(drive)) return NoCopy::kShare;
  if (*below == L'\0') return NoCopy::kDriveRoot;
  WCHAR appData[MAX_PATH];
  if (!LocalAppData(appData, false)) return NoCopy::kNoAppData;
  PathBuilder out(path);
  out.Add(appData);
  out.Separator();
  if (OnSystemVolume(drive)) {
    out.Add(kStoreName);
  } else {
    out.Add(kLayerFolderName);
    out.Separator();
    out.Add(kVolumesName);
    out.Separator();
    out.Add(&drive, 1);
  }
  for (const WCHAR* part = below; *part != L'\0';) {
    size_t length = 0;
    while (part[length] != L'\0' && !IsSeparator(part[length])) ++length;
    if (IsDotPart(part, length)) {
      path[0] = L'\0';
      return NoCopy::kNotFullPath;
    }
    out.Separator();
    out.Add(part, length);
    part += length;
    while (IsSeparator(*part)) ++part;
  }
  out.Separator();
  out.Add(kFileName);
  if (!out.ok()) {
    path[0] = L'\0';
    return NoCopy::kTooLong;
  }
  return NoCopy::kNone;
}

void ListSetupPlaces(const WCHAR* folder, const WCHAR* executableFolder, SetupPlaces* places) {
  places->count = 0;
  places->workingFolderCopy = NoCopy::kTooLong;
  WCHAR identity[kSetupPathRoom];
  if (FolderIdentity(folder, identity)) {
    places->workingFolderCopy = PlayerCopyPath(identity, places->path[places->count]);
    Append(places, SetupPlace::kPlayerCopy, places->workingFolderCopy == NoCopy::kNone);
  }
  Append(places, SetupPlace::kFolderFile, FileInFolder(folder, places->path[places->count]));
  if (executableFolder == nullptr) return;
  WCHAR executableIdentity[kSetupPathRoom];
  if (!FolderIdentity(executableFolder, executableIdentity)) return;
  if (places->workingFolderCopy != NoCopy::kTooLong && SameFolder(identity, executableIdentity)) {
    return;
  }
  Append(places, SetupPlace::kExecutableCopy,
         PlayerCopyPath(executableIdentity, places->path[places->count]) == NoCopy::kNone);
  Append(places, SetupPlace::kBesideExecutable,
         FileInFolder(executableFolder, places->path[places->count]));
}

void ListWorkingFolderPlaces(bool besideExecutable, SetupPlaces* places) {
  WCHAR folder[kSetupPathRoom];
  WCHAR executable[kSetupPathRoom];
  const bool executableKnown = besideExecutable && ExecutableFolder(executable);
  if (WorkingFolder(folder)) {
    ListSetupPlaces(folder, executableKnown ? executable : nullptr, places);
    return;
  }
  // The folder's own file can still be opened by its relative name; the
  // copy needs the folder's identity, which is not to be had.
  places->count = 0;
  places->workingFolderCopy = NoCopy::kNotFullPath;
  Append(places, SetupPlace::kFolderFile, true);
  std::wmemcpy(places->path[0], kFileName, sizeof(kFileName) / sizeof(kFileName[0]));
  if (!executableKnown) return;
  WCHAR identity[kSetupPathRoom];
  if (!FolderIdentity(executable, identity)) return;
  Append(places, SetupPlace::kExecutableCopy,
         PlayerCopyPath(identity, places->path[places->count]) == NoCopy::kNone);
  Append(places, SetupPlace::kBesideExecutable, FileInFolder(executable, places->path[places->count]));
}

bool NameIsAbsent(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

int FirstPresentPlace(const SetupPlaces& places) {
  for (int i = 0; i < places.count; ++i) {
    // A FIFO or a device may show no attributes at all (Wine gives none):
    // only "nothing has this name" lets the reader pass on.
    if (GetFileAttributesW(places.path[i]) != INVALID_FILE_ATTRIBUTES || !NameIsAbsent(GetLastError())) {
      return i;
    }
  }
  return -1;
}

int LocateSetupChoice(SetupPlaces* places) {
  ListWorkingFolderPlaces(true, places);
  return FirstPresentPlace(*places);
}

PlaceHolds InspectPlace(const WCHAR* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Anything but "not there" may hide something that must not be touched.
    return NameIsAbsent(GetLastError()) ? PlaceHolds::kNothing : PlaceHolds::kNotAFile;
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
