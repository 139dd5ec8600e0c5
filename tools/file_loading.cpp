#include "tools/file_loading.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace cache_view {

namespace {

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

LoadedFile LoadFileReadOnly(const std::string& path, uint64_t limit) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return Failure(path, "no such file");
  if (error) return Failure(path, error.message());
  if (fs::is_directory(status)) return Failure(path, "is a directory, not a file");
  const uintmax_t size = fs::file_size(path, error);
  if (!error && size > limit) return Failure(path, TooLarge(limit));

  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) return Failure(path, "cannot be opened for reading");
  LoadedFile file;
  // Read to the end rather than trusting the size taken above: the file may
  // be growing, or not be a plain file at all.
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (file.bytes.size() + static_cast<uint64_t>(got) > limit) return Failure(path, TooLarge(limit));
    file.bytes.insert(file.bytes.end(), buffer, buffer + got);
  }
  if (in.bad()) return Failure(path, "read error");
  file.ok = true;
  return file;
}

}  // namespace cache_view
