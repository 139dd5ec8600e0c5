/*
 * Reads a whole file into memory without writing to it, up to a byte limit, and returns the bytes
 * or a message for the user. LoadFileReadOnly has one body for POSIX descriptors and one for
 * Windows on the standard library. Both refuse what is not a regular file, then a size above the
 * limit, and then read block by block against the same limit. The ok flag is set last, after the
 * end of the file was reached without an error.
 */
#include "tools/file_loading.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace cache_view {

namespace {

// Leaves ok false and bytes empty, so a read that breaks off halfway hands no partial content to
// the caller.
LoadedFile Failure(const std::string& path, const std::string& why) {
  LoadedFile file;
  file.error = path + ": " + why;
  return file;
}

std::string TooLarge(uint64_t limit) {
  return "larger than " + std::to_string(limit) +
         " bytes, too large to be a capability cache (the layer starts afresh above 1 MiB)";
}

}  // namespace

#ifndef _WIN32

LoadedFile LoadFileReadOnly(const std::string& path, uint64_t limit) {
  // Non-blocking, so that a FIFO without a writer cannot hold the viewer up;
  // what the name turns out to be is checked on the open descriptor, so it
  // cannot change between the check and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because later library calls may change errno.
    const int e = errno;
    if (e == ENOENT) return Failure(path, "no such file");
    return Failure(path, std::generic_category().message(e));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return Failure(path, folder ? "is a folder, not a file"
                                : "is not a regular file (a FIFO, a device or a socket)");
  }
  // An early refusal that spares reading a large file; a file of exactly the limit passes.
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return Failure(path, TooLarge(limit));
  }
  LoadedFile file;
  // Read to the end rather than trusting the size taken above: the file may
  // be growing.
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any byte arrived, so repeating it loses nothing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return Failure(path, "read error");
    }
    if (got == 0) break;
    // Tested before the block is appended, so bytes never grows beyond the limit even when the
    // file does.
    if (file.bytes.size() + static_cast<uint64_t>(got) > limit) {
      ::close(fd);
      return Failure(path, TooLarge(limit));
    }
    file.bytes.insert(file.bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  file.ok = true;
  return file;
}

#else

LoadedFile LoadFileReadOnly(const std::string& path, uint64_t limit) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Comes before the test of error, which may be set for a missing file as well and would give a
  // less plain message.
  if (status.type() == fs::file_type::not_found) return Failure(path, "no such file");
  if (error) return Failure(path, error.message());
  if (fs::is_directory(status)) return Failure(path, "is a folder, not a file");
  if (!fs::is_regular_file(status)) return Failure(path, "is not a regular file");
  const uintmax_t size = fs::file_size(path, error);
  if (!error && size > limit) return Failure(path, TooLarge(limit));

  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) return Failure(path, "cannot be opened for reading");
  LoadedFile file;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last block is usually short, which sets the stream's end and fail flags; the count still
    // tells how many bytes are valid.
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (file.bytes.size() + static_cast<uint64_t>(got) > limit) return Failure(path, TooLarge(limit));
    file.bytes.insert(file.bytes.end(), buffer, buffer + got);
  }
  // Tests bad() and not the fail flag, which an ordinary end of file sets too.
  if (in.bad()) return Failure(path, "read error");
  file.ok = true;
  return file;
}

#endif

}  // namespace cache_view
