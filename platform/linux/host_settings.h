// What the Linux host decides for the substitute platform before the
// system's own entry runs: the folder reported as the Windows directory, and
// failures that tests inject into the POSIX calls under the file substitute.
#ifndef PLATFORM_LINUX_HOST_SETTINGS_H_
#define PLATFORM_LINUX_HOST_SETTINGS_H_

#include <cstdint>
#include <string>

namespace host {

// The folder GetWindowsDirectoryA reports, as given (no separator added).
// An empty string makes GetWindowsDirectoryA report that there is none.
void SetWindowsDirectory(const std::string& dir);
const std::string& WindowsDirectory();

// The folder SHGetFolderPathA reports as the user's local application data,
// as given. An empty string makes it report that there is none.
void SetLocalAppDataDirectory(const std::string& dir);
const std::string& LocalAppDataDirectory();

// A folder whose files this process may only read, as a standard user meets
// the Windows directory: opening one of its files for writing, creating,
// deleting or moving one there fails with ERROR_ACCESS_DENIED. Empty (the
// default) for none. Root on Linux writes anywhere, so tests say it here.
void SetReadOnlyDirectory(const std::string& dir);
const std::string& ReadOnlyDirectory();

// The POSIX calls the file substitute makes, each replaceable by a failure.
enum class PosixCall {
  kOpen,
  kFlock,
  kFstat,
  kFtruncate,
  kFallocate,
  kMmap,
  kMunmap,
  kClose,
  kUnlink,
  kRename,
  kRead,
  kWrite,
  kFsync,
  kCount
};

// Makes the nth call (1-based, counted from now) of `call` fail with
// `errnoValue`; with `persistent` every call from the nth on fails.
// Replaces any earlier plan for that call.
void FailPosixCall(PosixCall call, uint64_t nth, int errnoValue, bool persistent = false);
// Forgets every plan and every count.
void ClearPosixFaults();
// Calls of `call` made since the last ClearPosixFaults (or program start).
uint64_t PosixCallCount(PosixCall call);

}  // namespace host

#endif  // PLATFORM_LINUX_HOST_SETTINGS_H_
