// Where the capability cache lives: d3dx.dat in the Windows directory, kept
// small enough that mapping it whole stays cheap.
#include <cstring>

#include "cache/cache_file.h"

namespace {

constexpr DWORD kCacheSizeLimit = 0x100000;
constexpr size_t kPathBufferSize = 256;
const char kCacheFileName[] = "\\d3dx.dat";

}  // namespace

HRESULT CCacheFile::OpenCache() {
  if (IsOpen()) return S_OK;

  char cachePath[kPathBufferSize];
  const UINT length = GetWindowsDirectoryA(cachePath, sizeof(cachePath));
  // A directory the platform does not report, or one whose path with the
  // file name would not fit, leaves the cache closed: the layer then
  // measures and stores nothing.
  if (length == 0) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (length >= sizeof(cachePath) || sizeof(cachePath) - length < sizeof(kCacheFileName)) {
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  std::memcpy(cachePath + length, kCacheFileName, sizeof(kCacheFileName));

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
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT CCacheFile::CloseCache() { return Close(); }
