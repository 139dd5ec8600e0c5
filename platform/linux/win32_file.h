// Win32 file, mapping and directory calls, provided over POSIX.
//
// Behaviour the system relies on:
//  - CreateFileA with share mode 0 holds an exclusive lock on the file; a
//    second open, from this or any other process, fails with
//    ERROR_SHARING_VIOLATION until the holder closes its handle.
//  - CreateFileA opens regular files only; a FIFO, device or folder is
//    refused with ERROR_ACCESS_DENIED at once, never waited on.
//  - CreateFileMappingA with a maximum size beyond the end of the file
//    extends the file with zero bytes and reserves its blocks: on a full
//    disk the mapping fails with ERROR_DISK_FULL and the file keeps its size.
//  - MapViewOfFile maps the file shared, so writes reach the file without an
//    explicit flush.
//  - A backslash in a path is a separator.
//  - GetWindowsDirectoryA reports the folder the host names (host_settings.h).
// Every call sets the thread's last error on failure, with the platform's
// error numbers.
#ifndef PLATFORM_LINUX_WIN32_FILE_H_
#define PLATFORM_LINUX_WIN32_FILE_H_

#include "win32_types.h"

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// Reads from the file's position on; fewer bytes than asked only at the
// end of the file. No overlapped reads.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     LPOVERLAPPED overlapped);
HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);
LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                            DWORD fileOffsetLow, SIZE_T numberOfBytesToMap);
BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress);
BOOL WINAPI CloseHandle(HANDLE object);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
// MOVEFILE_REPLACE_EXISTING replaces the target in one step (rename), so a
// reader sees the old file or the new one, never a mix. MOVEFILE_WRITE_THROUGH
// returns only once the file's data and the move are on the disk.
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD errorCode);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);

#endif  // PLATFORM_LINUX_WIN32_FILE_H_
