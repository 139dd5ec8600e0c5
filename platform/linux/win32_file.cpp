#include "win32_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host_settings.h"
#include "posix_faults.h"
#include "utf8_text.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

enum class HandleKind { kFile, kMapping };

// What a HANDLE points at. A mapping keeps its own descriptor, so it outlives
// the file handle it was made from, as on Windows.
struct HandleObject {
  HandleKind kind;
  int fd;
  uint64_t mappingSize;
};

std::mutex g_mutex;
std::unordered_set<HandleObject*> g_handles;
std::unordered_map<const void*, size_t> g_views;

DWORD Win32ErrorFromErrno(int e) {
  switch (e) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

void FailWithErrno(int e) { t_lastError = Win32ErrorFromErrno(e); }

// Windows tells a missing folder on the way (ERROR_PATH_NOT_FOUND) from a
// missing file in a folder that exists (ERROR_FILE_NOT_FOUND); ENOENT is
// both, so the folder is looked at.
void FailForPath(int e, const std::string& path) {
  if (e == ENOENT) {
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      t_lastError = ERROR_PATH_NOT_FOUND;
      return;
    }
  }
  FailWithErrno(e);
}

// Each POSIX call goes through one of these so that tests can make it fail.
#define D3DU_POSIX_FAULT(call, failValue)            \
  do {                                               \
    int injected = host::TakePosixFault(call);       \
    if (injected != 0) {                             \
      errno = injected;                              \
      return failValue;                              \
    }                                                \
  } while (0)

int SysOpen(const char* path, int flags, mode_t mode) {
  D3DU_POSIX_FAULT(host::PosixCall::kOpen, -1);
  return ::open(path, flags, mode);
}
int SysFlock(int fd, int op) {
  D3DU_POSIX_FAULT(host::PosixCall::kFlock, -1);
  return ::flock(fd, op);
}
int SysFstat(int fd, struct stat* st) {
  D3DU_POSIX_FAULT(host::PosixCall::kFstat, -1);
  return ::fstat(fd, st);
}
int SysFtruncate(int fd, off_t size) {
  D3DU_POSIX_FAULT(host::PosixCall::kFtruncate, -1);
  return ::ftruncate(fd, size);
}
// posix_fallocate reports its error as its result, not in errno.
int SysFallocate(int fd, off_t offset, off_t length) {
  const int injected = host::TakePosixFault(host::PosixCall::kFallocate);
  if (injected != 0) return injected;
  return ::posix_fallocate(fd, offset, length);
}
void* SysMmap(size_t length, int prot, int fd, off_t offset) {
  D3DU_POSIX_FAULT(host::PosixCall::kMmap, MAP_FAILED);
  return ::mmap(nullptr, length, prot, MAP_SHARED, fd, offset);
}
int SysMunmap(void* addr, size_t length) {
  D3DU_POSIX_FAULT(host::PosixCall::kMunmap, -1);
  return ::munmap(addr, length);
}
// Linux releases the descriptor even when close reports an error (a full
// disk on a network file system, say), so an injected failure releases it
// too: a kept descriptor would keep its lock.
int SysClose(int fd) {
  const int injected = host::TakePosixFault(host::PosixCall::kClose);
  const int result = ::close(fd);
  if (injected == 0) return result;
  errno = injected;
  return -1;
}
int SysUnlink(const char* path) {
  D3DU_POSIX_FAULT(host::PosixCall::kUnlink, -1);
  return ::unlink(path);
}
int SysRename(const char* from, const char* to, bool replace) {
  D3DU_POSIX_FAULT(host::PosixCall::kRename, -1);
  if (replace) return ::rename(from, to);
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
ssize_t SysRead(int fd, void* buffer, size_t size) {
  D3DU_POSIX_FAULT(host::PosixCall::kRead, -1);
  return ::read(fd, buffer, size);
}
ssize_t SysWrite(int fd, const void* buffer, size_t size) {
  D3DU_POSIX_FAULT(host::PosixCall::kWrite, -1);
  return ::write(fd, buffer, size);
}
int SysFsync(int fd) {
  D3DU_POSIX_FAULT(host::PosixCall::kFsync, -1);
  return ::fsync(fd);
}

#undef D3DU_POSIX_FAULT

std::string HostPath(const char* path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

// True, with ERROR_ACCESS_DENIED set, when `path` lies directly in the folder
// the host made read-only.
bool DeniedInReadOnlyFolder(const std::string& path) {
  std::string folder = host::ReadOnlyDirectory();
  if (folder.empty()) return false;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (parent != folder) return false;
  t_lastError = ERROR_ACCESS_DENIED;
  return true;
}

HANDLE Register(HandleKind kind, int fd, uint64_t mappingSize) {
  HandleObject* object = new HandleObject{kind, fd, mappingSize};
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handles.insert(object);
  return object;
}

// The live object behind a handle, or null (with ERROR_INVALID_HANDLE set)
// for anything that is not a live handle of the wanted kind.
HandleObject* Lookup(HANDLE handle, HandleKind kind) {
  HandleObject* object = static_cast<HandleObject*>(handle);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_handles.count(object) == 0 || object->kind != kind) {
    t_lastError = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  return object;
}

// Opens the file according to the creation disposition, without truncating:
// truncation must wait until the share lock is held.
int OpenForDisposition(const std::string& path, int accessFlags, DWORD disposition,
                       bool* existed) {
  // Non-blocking, so that a FIFO without a writer cannot hold the open up;
  // what is not a regular file is refused right after.
  const int base = accessFlags | O_CLOEXEC | O_NONBLOCK;
  switch (disposition) {
    case CREATE_NEW:
      *existed = false;
      return SysOpen(path.c_str(), base | O_CREAT | O_EXCL, 0666);
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      *existed = true;
      return SysOpen(path.c_str(), base, 0);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      // Two tries tell "opened" from "created" even when another process
      // creates or deletes the file in between.
      for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = SysOpen(path.c_str(), base, 0);
        if (fd >= 0 || errno != ENOENT) {
          *existed = true;
          return fd;
        }
        fd = SysOpen(path.c_str(), base | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) {
          *existed = false;
          return fd;
        }
      }
      return -1;
    }
    default:
      errno = EINVAL;
      return -1;
  }
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES, DWORD creationDisposition, DWORD,
                          HANDLE) {
  if (fileName == nullptr || fileName[0] == '\0') {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  int accessFlags = O_RDONLY;
  if ((desiredAccess & GENERIC_WRITE) != 0) {
    accessFlags = (desiredAccess & GENERIC_READ) != 0 ? O_RDWR : O_WRONLY;
  }
  const std::string path = HostPath(fileName);
  if (((desiredAccess & GENERIC_WRITE) != 0 || creationDisposition != OPEN_EXISTING) &&
      DeniedInReadOnlyFolder(path)) {
    return INVALID_HANDLE_VALUE;
  }
  bool existed = false;
  const int fd = OpenForDisposition(path, accessFlags, creationDisposition, &existed);
  if (fd < 0) {
    FailForPath(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  // No sharing means no other opener at all; any sharing still excludes an
  // exclusive holder.
  const int lockOp = (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (SysFlock(fd, lockOp) != 0) {
    const int e = errno;
    SysClose(fd);
    FailWithErrno(e);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && (creationDisposition == CREATE_ALWAYS ||
                  creationDisposition == TRUNCATE_EXISTING)) {
    if (SysFtruncate(fd, 0) != 0) {
      const int e = errno;
      SysClose(fd);
      FailWithErrno(e);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Windows reports an existing file for the dispositions that may create.
  t_lastError = (existed && (creationDisposition == OPEN_ALWAYS ||
                             creationDisposition == CREATE_ALWAYS))
                    ? ERROR_ALREADY_EXISTS
                    : ERROR_SUCCESS;
  return Register(HandleKind::kFile, fd, 0);
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return INVALID_FILE_SIZE;
  struct stat st;
  if (SysFstat(object->fd, &st) != 0) {
    FailWithErrno(errno);
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  t_lastError = ERROR_SUCCESS;
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name) {
  if (name != nullptr) {
    t_lastError = ERROR_NOT_SUPPORTED;
    return nullptr;
  }
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return nullptr;
  struct stat st;
  if (SysFstat(object->fd, &st) != 0) {
    FailWithErrno(errno);
    return nullptr;
  }
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0) {
    if (fileSize == 0) {
      t_lastError = ERROR_FILE_INVALID;
      return nullptr;
    }
    size = fileSize;
  }
  if (size > fileSize) {
    if (protect != PAGE_READWRITE) {
      t_lastError = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    // The blocks are reserved now, as Windows reserves them for a mapping:
    // a file merely lengthened would fail only when a page is first written
    // through the view, and that failure is SIGBUS, not an error result.
    const int e = SysFallocate(object->fd, static_cast<off_t>(fileSize),
                               static_cast<off_t>(size - fileSize));
    if (e != 0) {
      // A partial reservation may have lengthened the file; Windows leaves a
      // file whose mapping failed as it was.
      SysFtruncate(object->fd, static_cast<off_t>(fileSize));
      FailWithErrno(e);
      return nullptr;
    }
  }
  const int fd = ::fcntl(object->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    FailWithErrno(errno);
    return nullptr;
  }
  t_lastError = ERROR_SUCCESS;
  return Register(HandleKind::kMapping, fd, size);
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                            DWORD fileOffsetLow, SIZE_T numberOfBytesToMap) {
  HandleObject* object = Lookup(mapping, HandleKind::kMapping);
  if (object == nullptr) return nullptr;
  const uint64_t offset = (static_cast<uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
  // Windows maps views only at its allocation granularity.
  if (offset % 65536 != 0 || offset >= object->mappingSize) {
    t_lastError = ERROR_MAPPED_ALIGNMENT_OR_RANGE;
    return nullptr;
  }
  uint64_t length = numberOfBytesToMap;
  if (length == 0) length = object->mappingSize - offset;
  if (length > object->mappingSize - offset) {
    t_lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  const int prot = PROT_READ | (write ? PROT_WRITE : 0);
  void* view = SysMmap(static_cast<size_t>(length), prot, object->fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    FailWithErrno(errno);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_views[view] = static_cast<size_t>(length);
  }
  t_lastError = ERROR_SUCCESS;
  return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress) {
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_views.find(baseAddress);
    if (it == g_views.end()) {
      t_lastError = ERROR_INVALID_ADDRESS;
      return FALSE;
    }
    length = it->second;
    g_views.erase(it);
  }
  // A view that cannot be unmapped is forgotten all the same: the caller
  // gives it up either way and must not be offered it again.
  if (SysMunmap(const_cast<void*>(baseAddress), length) != 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  HandleObject* object = static_cast<HandleObject*>(handle);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_handles.erase(object) == 0) {
      t_lastError = ERROR_INVALID_HANDLE;
      return FALSE;
    }
  }
  const int fd = object->fd;
  delete object;
  // The descriptor is gone even when close reports an error (POSIX leaves it
  // closed on Linux), so the handle is released either way.
  if (SysClose(fd) != 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  const std::string path = HostPath(fileName);
  if (DeniedInReadOnlyFolder(path)) return FALSE;
  // Windows refuses to delete a file that another handle holds without
  // sharing; POSIX would unlink it from under its holder, which then goes on
  // writing a file nobody can open again. Take the holder's lock first.
  // A link is deleted as itself; its target's holder is none of our business.
  const int fd = SysOpen(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd >= 0) {
    if (SysFlock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      SysClose(fd);
      FailWithErrno(e);
      return FALSE;
    }
  }
  const bool removed = SysUnlink(path.c_str()) == 0;
  const int e = errno;
  if (fd >= 0) SysClose(fd);
  if (!removed) {
    FailForPath(e, path);
    return FALSE;
  }
  return TRUE;
}

namespace {

// Flushes a file or folder to the disk; a folder must be flushed for a
// rename in it to survive a power loss.
int SyncPath(const std::string& path, int openFlags) {
  const int fd = ::open(path.c_str(), openFlags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  errno = e;
  return result;
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (existingFileName == nullptr || existingFileName[0] == '\0' || newFileName == nullptr ||
      newFileName[0] == '\0') {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  const std::string from = HostPath(existingFileName);
  const std::string to = HostPath(newFileName);
  if (DeniedInReadOnlyFolder(from) || DeniedInReadOnlyFolder(to)) return FALSE;
  const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  if (writeThrough && SyncPath(from, O_RDONLY) != 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  if (SysRename(from.c_str(), to.c_str(), (flags & MOVEFILE_REPLACE_EXISTING) != 0) != 0) {
    // Windows names an occupied target "already exists" when it may not
    // replace it.
    t_lastError = errno == EEXIST ? ERROR_ALREADY_EXISTS : Win32ErrorFromErrno(errno);
    return FALSE;
  }
  if (writeThrough && SyncPath(ParentFolder(to), O_RDONLY | O_DIRECTORY) != 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

DWORD WINAPI GetLastError(void) { return t_lastError; }

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }

void WINAPI SetLastError(DWORD errorCode) { t_lastError = errorCode; }

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const std::string& dir = host::WindowsDirectory();
  if (dir.empty()) {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return 0;
  }
  const size_t needed = dir.size() + 1;
  if (needed > 0xFFFFFFFFu) {
    t_lastError = ERROR_FILENAME_EXCED_RANGE;
    return 0;
  }
  // Too small a buffer gets the size it needs, terminator included, and is
  // left untouched.
  if (buffer == nullptr || size < needed) return static_cast<UINT>(needed);
  std::memcpy(buffer, dir.c_str(), needed);
  return static_cast<UINT>(dir.size());
}

BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (pathName == nullptr || pathName[0] == '\0') {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  const std::string path = HostPath(pathName);
  if (DeniedInReadOnlyFolder(path)) return FALSE;
  if (::mkdir(path.c_str(), 0700) != 0) {
    t_lastError = errno == EEXIST ? ERROR_ALREADY_EXISTS : Win32ErrorFromErrno(errno);
    return FALSE;
  }
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    t_lastError = ERROR_PATH_NOT_FOUND;
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string path = HostPath(fileName);
  struct stat status = {};
  if (::lstat(path.c_str(), &status) != 0) {
    t_lastError = Win32ErrorFromErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  t_lastError = ERROR_SUCCESS;
  if (S_ISLNK(status.st_mode)) {
    struct stat target = {};
    const bool toFolder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    return FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : 0u);
  }
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

namespace {

// The file a ReadFile or WriteFile call works on, or null with the last error
// set when the handle or the arguments are unusable.
HandleObject* StreamTarget(HANDLE file, LPCVOID buffer, DWORD size, LPOVERLAPPED overlapped) {
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return nullptr;
  if (overlapped != nullptr || (buffer == nullptr && size != 0)) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return object;
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                     LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  HandleObject* object = StreamTarget(file, buffer, size, overlapped);
  if (object == nullptr) return FALSE;
  char* bytes = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < size) {
    const ssize_t got = SysRead(object->fd, bytes + done, size - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (read != nullptr) *read = done;
      FailWithErrno(errno);
      return FALSE;
    }
    done += static_cast<DWORD>(got);
  }
  if (read != nullptr) *read = done;
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written,
                      LPOVERLAPPED overlapped) {
  if (written != nullptr) *written = 0;
  HandleObject* object = StreamTarget(file, buffer, size, overlapped);
  if (object == nullptr) return FALSE;
  const char* bytes = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < size) {
    const ssize_t put = SysWrite(object->fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (written != nullptr) *written = done;
      // write() reports a full disk as a short write first and ENOSPC only
      // on the next call; either way the data did not all arrive.
      FailWithErrno(put == 0 ? ENOSPC : errno);
      return FALSE;
    }
    done += static_cast<DWORD>(put);
  }
  if (written != nullptr) *written = done;
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return FALSE;
  if (SysFsync(object->fd) != 0) {
    FailWithErrno(errno);
    return FALSE;
  }
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

DWORD WINAPI GetFileType(HANDLE file) {
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (SysFstat(object->fd, &st) != 0) {
    FailWithErrno(errno);
    return FILE_TYPE_UNKNOWN;
  }
  t_lastError = ERROR_SUCCESS;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
  // A block device is a disk only to the system; to a program it is no file.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) {
  if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  HandleObject* object = Lookup(file, HandleKind::kFile);
  if (object == nullptr) return 0;
  // The kernel's own name of the open descriptor: links resolved, and the
  // same whichever path opened it.
  std::string name(4096, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(object->fd);
  const ssize_t length = ::readlink(link.c_str(), &name[0], name.size());
  if (length <= 0 || static_cast<size_t>(length) >= name.size()) {
    t_lastError = length < 0 ? Win32ErrorFromErrno(errno) : ERROR_FILENAME_EXCED_RANGE;
    return 0;
  }
  name.resize(static_cast<size_t>(length));
  std::wstring wide;
  if (!host::AppendWideFromUtf8(name.data(), name.size(), &wide)) {
    t_lastError = ERROR_NO_UNICODE_TRANSLATION;
    return 0;
  }
  if (path == nullptr || wide.size() + 1 > size) return static_cast<DWORD>(wide.size() + 1);
  std::char_traits<WCHAR>::copy(path, wide.c_str(), wide.size() + 1);
  t_lastError = ERROR_SUCCESS;
  return static_cast<DWORD>(wide.size());
}

void WINAPI Sleep(DWORD milliseconds) {
  struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                          static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}
