// Where the capability cache lives: d3dx.dat in the Windows directory, kept
// small enough that mapping it whole stays cheap; for a user who cannot
// write there, a d3dx.dat of their own beside their other local data.
#include "cache/cache_location.h"

#include <cstring>

#include "cache/cache_file.h"

namespace {

constexpr DWORD kCacheSizeLimit = 0x100000;
constexpr size_t kPathBufferSize = 256;
const char kCacheFileName[] = "\\d3dx.dat";
// The layer's own folder in the user's local application data.
const char kUserFolderName[] = "\\D3DX";

CCacheUse g_lastUse;

// Appends `tail` (with its terminator) to the `length` characters in
// `buffer` of `size`; false when it would not fit.
bool Append(char* buffer, size_t size, size_t length, const char* tail, size_t tailSize) {
  if (length >= size || size - length < tailSize) return false;
  std::memcpy(buffer + length, tail, tailSize);
  return true;
}

HRESULT WindowsCachePath(char (&cachePath)[kPathBufferSize]) {
  const UINT length = GetWindowsDirectoryA(cachePath, sizeof(cachePath));
  // A directory the platform does not report, or one whose path with the
  // file name would not fit, is no place for the cache.
  if (length == 0) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (!Append(cachePath, sizeof(cachePath), length, kCacheFileName, sizeof(kCacheFileName))) {
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  return S_OK;
}

// The user's file, its folder made when missing. Every program of the user
// that uses the layer, 32- and 64-bit alike, is told the same folder.
HRESULT UserCachePath(char (&cachePath)[MAX_PATH]) {
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                              SHGFP_TYPE_CURRENT, cachePath))) {
    return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  }
  const size_t length = std::strlen(cachePath);
  if (!Append(cachePath, sizeof(cachePath), length, kUserFolderName, sizeof(kUserFolderName))) {
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  if (!CreateDirectoryA(cachePath, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  // Only a real folder under the layer's name is ours to write in: a link
  // there (a junction, a symbolic link) would send the file somewhere the
  // user never chose, and a file of that name is someone else's.
  const DWORD attributes = GetFileAttributesA(cachePath);
  if (attributes == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
  }
  if (!Append(cachePath, sizeof(cachePath), std::strlen(cachePath), kCacheFileName,
              sizeof(kCacheFileName))) {
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  return S_OK;
}

// Another process holding the shared file is a matter of this moment: the
// run goes without a cache rather than start a copy of its own.
bool IsBusy(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) ||
         result == HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);
}

}  // namespace

const CCacheUse& LastCacheUse() { return g_lastUse; }

HRESULT CCacheFile::OpenWritableWithinLimit(const char* cachePath) {
  HRESULT result = Open(cachePath);
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) {
    // Too large to map at all is the extreme of too large to keep: start
    // afresh rather than go without a cache on this machine for good.
    DeleteFileA(cachePath);
    result = Open(cachePath);
  }
  if (FAILED(result)) return result;
  if (GetMappedSize() > kCacheSizeLimit) {
    Discard();
    result = Open(cachePath);
  }
  return result;
}

HRESULT CCacheFile::OpenCache() {
  if (IsOpen()) return S_OK;
  return OpenCacheAt(/*allowReadOnly=*/true);
}

HRESULT CCacheFile::OpenCacheForWriting() {
  if (IsOpen() && !IsReadOnly()) return S_OK;
  Close();
  return OpenCacheAt(/*allowReadOnly=*/false);
}

HRESULT CCacheFile::OpenCacheAt(bool allowReadOnly) {
  CCacheUse use;
  use.tried = true;
  // Opening for writing after the shared file was read keeps that reading
  // in the record: both files serve this start.
  if (!allowReadOnly && g_lastUse.windowsReadTried) {
    use.windowsReadTried = true;
    use.windowsReadResult = g_lastUse.windowsReadResult;
  }
  char windowsPath[kPathBufferSize];
  use.windowsResult = WindowsCachePath(windowsPath);
  if (SUCCEEDED(use.windowsResult)) {
    std::memcpy(use.windowsPath, windowsPath, std::strlen(windowsPath) + 1);
    use.windowsResult = OpenWritableWithinLimit(windowsPath);
  }
  // Whether the user may write the Windows directory is learnt by trying:
  // what the process's token claims decides nothing.
  if (SUCCEEDED(use.windowsResult) || IsBusy(use.windowsResult)) {
    g_lastUse = use;
    return use.windowsResult;
  }

  // A shared file this user may only read still serves what it holds. One
  // that is too large, or no cache at all, is someone else's to mend.
  if (allowReadOnly && use.windowsPath[0] != '\0') {
    use.windowsReadTried = true;
    use.windowsReadResult = OpenReadOnly(windowsPath);
    if (SUCCEEDED(use.windowsReadResult) && GetMappedSize() > kCacheSizeLimit) {
      Close();
      use.windowsReadResult = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    if (SUCCEEDED(use.windowsReadResult)) {
      g_lastUse = use;
      return S_OK;
    }
  }

  use.userTried = true;
  char userPath[MAX_PATH];
  use.userResult = UserCachePath(userPath);
  g_lastUse = use;
  // Without a folder of the user's the Windows directory's failure is the
  // one that tells what went wrong.
  if (FAILED(use.userResult)) return use.windowsResult;
  std::memcpy(use.userPath, userPath, std::strlen(userPath) + 1);
  use.userResult = OpenWritableWithinLimit(userPath);
  g_lastUse = use;
  return use.userResult;
}

HRESULT CCacheFile::CloseCache() { return Close(); }
