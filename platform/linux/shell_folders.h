// The one shell folder the system asks for: the user's local application
// data, where the capability cache goes when the Windows directory cannot
// be written. It is the folder the host names (host_settings.h).
#ifndef PLATFORM_LINUX_SHELL_FOLDERS_H_
#define PLATFORM_LINUX_SHELL_FOLDERS_H_

#include "win32_types.h"

#define CSIDL_LOCAL_APPDATA 0x001C
// Makes the folder (and those above it) when it is missing.
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// Copies the folder's path, without a separator at its end, into `path`
// (MAX_PATH characters). S_OK; E_INVALIDARG for another folder or a null
// path; E_FAIL when the host names none, or the path does not fit, or
// CSIDL_FLAG_CREATE cannot make it.
HRESULT WINAPI SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
// The same in wide characters; E_FAIL also for a folder name that is no
// UTF-8.
HRESULT WINAPI SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

#endif  // PLATFORM_LINUX_SHELL_FOLDERS_H_
