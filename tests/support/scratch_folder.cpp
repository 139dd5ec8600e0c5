/*
 * Gives a test a folder of its own and whole-file reads and writes. Constructing a ScratchFolder
 * claims a new directory, and destroying it deletes the tree. The public file functions are typed
 * wrappers over two shared helpers, which open files in binary mode so that line endings pass
 * through unaltered.
 */
#include "tests/support/scratch_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& prefix) {
  const fs::path base = fs::temp_directory_path();
  std::random_device random;
  // create_directory takes no name that anything already holds, so the
  // folder is certainly new and ours; a taken name is drawn again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / (prefix + "_" + std::to_string(random()));
    // A missing or unwritable base throws from here at once instead of using up the attempts.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw fs::filesystem_error("no fresh scratch folder", base / prefix,
                             std::make_error_code(std::errc::file_exists));
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

namespace {

template <typename Container>
Container ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Container(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWhole(const fs::path& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so an error that shows up only then is still seen by fail().
  out.close();
  return !out.fail();
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path) { return ReadWhole<std::vector<uint8_t>>(path); }

std::string ReadFileText(const fs::path& path) { return ReadWhole<std::string>(path); }

bool WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  return WriteWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool WriteFileText(const fs::path& path, const std::string& text) {
  return WriteWhole(path, text.data(), text.size());
}

}  // namespace test_support
