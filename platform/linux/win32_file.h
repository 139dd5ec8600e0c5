// Win32 file, mapping and directory calls, provided over POSIX.
//
// Behaviour the system relies on:
//  - CreateFileA with share mode 0 holds an exclusive lock on the file; a
//    second open, from this or any other process, fails with
//    ERROR_SHARING_VIOLATION until the holder closes its handle.
//  - CreateFileA never waits: a FIFO without a writer opens at once, and
//    GetFileType tells it from a file on a disk.
//  - CreateFileMappingA with a maximum size beyond the end of the file
//    extends the file with zero bytes and reserves its blocks: on a full
//    disk the mapping fails with ERROR_DISK_FULL and the file keeps its size.
//  - MapViewOfFile maps the file shared, so writes reach the file without an
//    explicit flush.
//  - A backslash in a path is a separator.
//  - Opening never waits: a FIFO opens at once, whether or not its other
//    end is open (GetFileType then tells it from a file).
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

#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
// Opens a link itself instead of what it points at. CREATE_NEW never follows
// a link here whether or not it is given (the name must not exist at all);
// the substitute honours it for no other disposition.
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
// Lets CreateFile open a folder, as Windows needs it to; here any name opens
// with OPEN_EXISTING, a folder among them.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_READ_ATTRIBUTES 0x0080u

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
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
// Stream calls on a file handle. Overlapped (asynchronous) calls are not
// provided: `overlapped` must be null. ReadFile reads until `size` bytes or the
// end of the file; at the end it succeeds with nothing read. WriteFile writes
// everything or fails, reporting in `written` what reached the file.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written,
                      LPOVERLAPPED overlapped);
// Returns once the file's data are on the disk.
BOOL WINAPI FlushFileBuffers(HANDLE file);
// What a handle is open on: a file or folder on a disk, a character device
// or a pipe (a FIFO or socket). FILE_TYPE_UNKNOWN with the last error set for
// a handle that is not one.
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
DWORD WINAPI GetFileType(HANDLE file);
DWORD WINAPI GetLastError(void);
// The process's id, as Windows numbers processes: here the POSIX one.
DWORD WINAPI GetCurrentProcessId(void);
void WINAPI SetLastError(DWORD errorCode);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
// Makes one folder (the one above must exist), private to its user; fails
// with ERROR_ALREADY_EXISTS when the name is taken, by a folder or anything
// else.
BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
// What a name itself is, a link not followed: a link is a reparse point (a
// link to a folder a folder as well), a folder a directory, anything else a
// normal file; INVALID_FILE_ATTRIBUTES when nothing has the name.
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);

// The wide-character twins of the calls above: the same behaviour, for a
// path given in UTF-32 and handed to POSIX as UTF-8. A character that has no
// UTF-8 form fails the call with ERROR_NO_UNICODE_TRANSLATION.
HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WINAPI DeleteFileW(LPCWSTR fileName);
BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
// The working folder: its length without the terminator, or, when `size`
// characters do not hold it, the size it needs with the terminator and the
// buffer untouched; 0 with the last error set on failure.
DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// The running program's path; only `module` null is provided. Its length
// without the terminator; `size` with the path cut there and
// ERROR_INSUFFICIENT_BUFFER when it does not fit; 0 on failure.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// The path of what a handle is open on, every link on the way resolved (the
// host's own name of the file or folder). Only FILE_NAME_NORMALIZED with
// VOLUME_NAME_DOS (0) is provided. Its length without the terminator, or,
// when `size` characters do not hold it, the size it needs with the
// terminator; 0 with the last error set on failure.
#define FILE_NAME_NORMALIZED 0x0u
#define VOLUME_NAME_DOS 0x0u
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
// A path's long form. The host has no short names, so it is the path
// itself, once something has that name; the sizes as above.
DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);
// Suspends the calling thread for about `milliseconds`.
void WINAPI Sleep(DWORD milliseconds);

// Conversions between UTF-8 and wide characters; only CP_UTF8 is provided
// and `flags` must be 0. As on Windows: a length of -1 includes the
// terminator, a size of 0 asks for the size needed, the result counts what
// was (or would be) written, and 0 is a failure with the last error set
// (ERROR_NO_UNICODE_TRANSLATION for a malformed text,
// ERROR_INSUFFICIENT_BUFFER when it does not fit).
#define CP_UTF8 65001u
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                               LPSTR narrow, int narrowSize, LPCSTR defaultChar,
                               BOOL* usedDefaultChar);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR narrow, int narrowLength,
                               LPWSTR wide, int wideSize);

#endif  // PLATFORM_LINUX_WIN32_FILE_H_
