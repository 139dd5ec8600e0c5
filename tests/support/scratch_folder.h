// Folders and files that tests make for themselves.
#ifndef TESTS_SUPPORT_SCRATCH_FOLDER_H_
#define TESTS_SUPPORT_SCRATCH_FOLDER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// A folder of the test's own: made new and empty under the system's
// temporary folder, with a name that starts with `prefix` and that no other
// file held when it was made; removed, with all it holds, on destruction.
// Throws std::filesystem::filesystem_error when no folder can be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole of a file, as bytes or text; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
// Makes or truncates the file and writes exactly these bytes; returns false
// when that fails.
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool WriteFileText(const std::filesystem::path& path, const std::string& text);

}  // namespace test_support

#endif  // TESTS_SUPPORT_SCRATCH_FOLDER_H_
