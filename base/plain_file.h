// Reading a small file that lies in a folder someone else controls.
//
// Whatever holds the name may be hostile: a FIFO whose other end never
// opens, a device that never ends, a link. Opening never waits, only a file
// on a disk is read, and never more than the caller's buffer holds.
#ifndef BASE_PLAIN_FILE_H_
#define BASE_PLAIN_FILE_H_

#include "platform/platform.h"

enum class PlainFileRead {
  kRead,        // *size bytes read; a longer file was cut there
  kOpenFailed,  // nothing opened; the platform's last error says why
  kNotPlain,    // a folder, a pipe, a device, anything but a file on a disk: not read
  kReadFailed,  // the read failed; the platform's last error says why
};

// Opens `path` for reading only (others may read, write, rename or delete it
// meanwhile; a sharing violation, as a replace of the file can cause, is
// tried again for about a tenth of a second before it is reported) and reads
// at most `capacity` bytes of it into `buffer`. *size is 0 unless kRead. The
// file is closed before this returns.
PlainFileRead ReadPlainFile(const char* path, void* buffer, DWORD capacity, DWORD* size);
// The same for a path in wide characters.
PlainFileRead ReadPlainFile(const WCHAR* path, void* buffer, DWORD capacity, DWORD* size);

#endif  // BASE_PLAIN_FILE_H_
