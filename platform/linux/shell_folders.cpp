/*
 * Answers from the host's folder setting; the wide version calls the narrow one and converts its
 * result from UTF-8.
 */
#include "shell_folders.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "host_settings.h"
#include "win32_file.h"

HRESULT WINAPI SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  // The create flag is masked off before the comparison, so 0x801C passes as 0x1C.
  if (path == nullptr || (folder & ~CSIDL_FLAG_CREATE) != CSIDL_LOCAL_APPDATA) return E_INVALIDARG;
  const std::string& dir = host::LocalAppDataDirectory();
  // A length equal to MAX_PATH is refused too, as the terminating null needs a place.
  if (dir.empty() || dir.size() >= MAX_PATH) return E_FAIL;
  if ((folder & CSIDL_FLAG_CREATE) != 0) {
    std::error_code error;
    // A folder that already exists sets no error.
    std::filesystem::create_directories(dir, error);
    if (error) return E_FAIL;
  }
  std::memcpy(path, dir.c_str(), dir.size() + 1);
  return S_OK;
}

HRESULT WINAPI SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  if (path == nullptr) return E_INVALIDARG;
  char narrow[MAX_PATH];
  const HRESULT result = SHGetFolderPathA(owner, folder, token, flags, narrow);
  if (FAILED(result)) return result;
  // With -1 the null is converted and counted, so success is at least 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, narrow, -1, path, MAX_PATH);
  return length > 0 ? S_OK : E_FAIL;
}
