// The Linux program's side: POSIX calls, since the platform substitute
// follows links for an existing file as Windows would without its flag.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "base/team_file.h"

// Takes the folder from the link the kernel keeps to the running program: /opt/game/setup gives
// /opt/game, and /setup gives "/" instead of an empty text. readlink writes no closing zero, so
// the text is built from the returned length.
bool ProgramFolder(FolderName* folder) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return false;
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return false;
  *folder = slash == 0 ? "/" : program.substr(0, slash);
  return true;
}

bool IsFolder(const FolderName& folder) {
  // stat follows links, so a link to a folder passes; a failed call counts as no folder.
  struct stat status = {};
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

NativeString NativeFromUtf8(const std::string& text) { return text; }

TeamFileRead ReadTeamFile(const FolderName& folder, const std::string& name, size_t limit,
                          std::vector<unsigned char>* bytes, std::string* reason) {
  bytes->clear();
  const std::string path = folder + "/" + name;
  // O_NONBLOCK lets a FIFO open at once without a writer, and O_NOFOLLOW makes a link in the last
  // part of the path fail with ELOOP. The checks then use the descriptor, so they judge the very
  // file that is read, even if the name is replaced meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Kept at once, because later calls may overwrite errno.
    const int error = errno;
    if (error == ENOENT) return TeamFileRead::kMissing;
    *reason = error == ELOOP ? "a link, not a file" : std::string("cannot be opened: ") + std::strerror(error);
    return TeamFileRead::kRefused;
  }
  std::string why;
  struct stat status = {};
  if (::fstat(fd, &status) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    why = "a folder, not a file";
  } else if (!S_ISREG(status.st_mode)) {
    why = "a device or pipe, not a file on a disk";
  } else if (static_cast<unsigned long long>(status.st_size) > limit) {
    why = LargerThan(limit);
  } else {
    // One byte more than allowed tells a file that grew since fstat.
    bytes->resize(limit + 1);
    // read may return less than asked, so the loop runs until the end of the file or a full
    // buffer. With a limit of 65536 the buffer has 65537 bytes, and filling it means refusal.
    size_t total = 0;
    while (total < bytes->size()) {
      const ssize_t read = ::read(fd, bytes->data() + total, bytes->size() - total);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        if (read < 0) why = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      total += static_cast<size_t>(read);
    }
    if (why.empty() && total > limit) {
      why = LargerThan(limit);
    }
    bytes->resize(total);
  }
  ::close(fd);
  // Every refusal after opening ends here, with the descriptor already closed; a partly read file
  // is dropped so the caller gets no bytes.
  if (!why.empty()) {
    bytes->clear();
    *reason = why;
    return TeamFileRead::kRefused;
  }
  return TeamFileRead::kRead;
}
