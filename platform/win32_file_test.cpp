// The Win32 file calls held to the behaviour the cache relies on: exclusive
// opening, mappings that extend the file, shared views, Win32 error numbers
// and the Windows directory. Natively this tests the POSIX stand-ins; the
// Windows build runs the same tests on the real platform (under Wine), which
// shows that the stand-ins behave as it does. What only the stand-ins have
// (the host's folder, injected failures) is tested natively only.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"
#ifndef _WIN32
#include <sys/stat.h>

#include "platform/linux/host_settings.h"
#endif

namespace {

// A fresh folder per test, removed with everything in it afterwards; the
// plans of injected failures never leak from one test into the next.
class Win32FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    host::ClearPosixFaults();
#endif
  }

  void TearDown() override {
#ifndef _WIN32
    host::ClearPosixFaults();
    host::SetWindowsDirectory("");
#endif
  }

  std::string PathOf(const std::string& name) const {
    return (std::filesystem::path(dir_) / name).string();
  }

  static HANDLE OpenExclusive(const std::string& path, DWORD disposition = OPEN_ALWAYS) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  }

  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(test_support::WriteFileBytes(path, bytes));
  }

  static std::vector<uint8_t> ReadBytes(const std::string& path) { return test_support::ReadFileBytes(path); }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  const test_support::ScratchFolder scratch_{"win32_file_test"};
  const std::string dir_ = scratch_.path().string();
};

TEST_F(Win32FileTest, ShareModeZeroExcludesEveryOtherOpenUntilClosed) {
  const std::string path = PathOf("d3dx.dat");
  HANDLE first = OpenExclusive(path);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a created file";
  EXPECT_TRUE(Exists(path));

  EXPECT_EQ(OpenExclusive(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Asking to share does not get past an exclusive holder either.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  ASSERT_TRUE(CloseHandle(first));
  HANDLE second = OpenExclusive(path);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "an opened file";
  EXPECT_TRUE(CloseHandle(second));
}

TEST_F(Win32FileTest, MappingBeyondTheEndExtendsWithZerosAndViewWritesReachTheFile) {
  const std::string path = PathOf("grow.dat");
  WriteBytes(path, std::vector<uint8_t>(5000, 0xAB));
  HANDLE file = OpenExclusive(path, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD high = 0xFFFFFFFFu;
  EXPECT_EQ(GetFileSize(file, &high), 5000u);
  EXPECT_EQ(high, 0u);

  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 8192, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetFileSize(file, nullptr), 8192u);
  uint8_t* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 8192));
  ASSERT_NE(view, nullptr);
  for (DWORD i = 0; i < 8192; ++i) {
    ASSERT_EQ(view[i], i < 5000 ? 0xAB : 0x00) << "byte " << i;
  }
  view[0] = 0x11;
  view[8191] = 0x22;

  // The mapping keeps its own reference to the file, as on Windows.
  EXPECT_TRUE(CloseHandle(file));
  view[4999] = 0x33;
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));

  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 8192u);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[4999], 0x33);
  EXPECT_EQ(bytes[5000], 0x00);
  EXPECT_EQ(bytes[8191], 0x22);
}

TEST_F(Win32FileTest, ViewOfLengthZeroCoversTheWholeMapping) {
  HANDLE file = OpenExclusive(PathOf("whole.dat"));
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  uint8_t* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[4095] = 1;  // the sanitizer build would catch a short view
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4097), nullptr);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Win32FileTest, ReleasedHandlesAndViewsAreRefused) {
  HANDLE file = OpenExclusive(PathOf("twice.dat"));
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096);
  ASSERT_NE(view, nullptr);

  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_FALSE(CloseHandle(mapping));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A file handle is not a mapping.
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_ALL_ACCESS, 0, 0, 4096), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Win32FileTest, AFileHeldWithoutSharingCannotBeDeletedUntilItIsClosed) {
  const std::string path = PathOf("held.dat");
  HANDLE file = OpenExclusive(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(Exists(path));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(Exists(path));
}

TEST_F(Win32FileTest, BackslashesSeparateFolders) {
  ASSERT_TRUE(std::filesystem::create_directory(PathOf("windows")));
  std::string windowsPath = dir_ + "\\windows\\d3dx.dat";
  HANDLE file = OpenExclusive(windowsPath);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(Exists(PathOf("windows/d3dx.dat")));

  EXPECT_TRUE(DeleteFileA(windowsPath.c_str()));
  EXPECT_FALSE(Exists(PathOf("windows/d3dx.dat")));
}

// Windows tells a missing file from a missing folder on the way to it.
TEST_F(Win32FileTest, MissingFileAndMissingFolderGiveTheirOwnErrors) {
  struct Case {
    const char* name;
    DWORD disposition;  // 0: DeleteFileA instead of CreateFileA
    DWORD expected;
  };
  const Case cases[] = {
      {"absent.dat", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"absent/d3dx.dat", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"absent/d3dx.dat", OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"absent.dat", 0, ERROR_FILE_NOT_FOUND},
      {"absent/d3dx.dat", 0, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.disposition == 0 ? " delete" : " open"));
    SetLastError(ERROR_SUCCESS);
    if (c.disposition == 0) {
      EXPECT_FALSE(DeleteFileA(PathOf(c.name).c_str()));
    } else {
      EXPECT_EQ(OpenExclusive(PathOf(c.name), c.disposition), INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(GetLastError(), c.expected);
  }
  EXPECT_FALSE(Exists(PathOf("absent")));
}

TEST_F(Win32FileTest, WindowsDirectoryIsCopiedOnlyWhenItFitsWithItsTerminator) {
#ifndef _WIN32
  host::SetWindowsDirectory("/srv/windows");  // the host's folder
#endif
  char buffer[MAX_PATH];
  std::memset(buffer, 'x', sizeof(buffer));
  const UINT length = GetWindowsDirectoryA(buffer, sizeof(buffer));
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof(buffer));
  const std::string folder(buffer);
  EXPECT_EQ(folder.size(), length);
#ifndef _WIN32
  EXPECT_EQ(folder, "/srv/windows");
#endif

  // Exactly enough room for the terminator still fits.
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(GetWindowsDirectoryA(buffer, length + 1), length);
  EXPECT_EQ(buffer, folder);

  // One byte short: the size needed, terminator included, and no text.
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(GetWindowsDirectoryA(buffer, length), length + 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), length + 1);
}

#ifndef _WIN32

TEST_F(Win32FileTest, NoHostFolderMeansNoWindowsDirectory) {
  char buffer[MAX_PATH];
  host::SetWindowsDirectory("");
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Win32FileTest, InjectedFailuresCarryTheirErrorAndReleaseWhatWasTaken) {
  const std::string path = PathOf("faults.dat");

  // A failed lock must not keep the descriptor: the next open would then
  // still collide with it.
  host::FailPosixCall(host::PosixCall::kFlock, 1, EWOULDBLOCK);
  EXPECT_EQ(OpenExclusive(path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE file = OpenExclusive(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "a planned failure happens once";

  // The second mapping's growth fails, and so does every one after it.
  host::FailPosixCall(host::PosixCall::kFallocate, 2, ENOSPC, /*persistent=*/true);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 8192, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(GetFileSize(file, nullptr), 4096u);
  EXPECT_EQ(host::PosixCallCount(host::PosixCall::kFallocate), 3u);

  host::FailPosixCall(host::PosixCall::kMmap, 1, ENOMEM);
  mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));

  host::FailPosixCall(host::PosixCall::kUnlink, 1, EACCES);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

#endif  // _WIN32

TEST_F(Win32FileTest, MoveReplacesOnlyWhenAskedAndAFailedMoveLeavesBothFiles) {
  WriteBytes(PathOf("new"), {'n'});
  WriteBytes(PathOf("old"), {'o'});

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(MoveFileExA(PathOf("new").c_str(), PathOf("old").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

#ifndef _WIN32
  host::FailPosixCall(host::PosixCall::kRename, 1, EIO);
  EXPECT_FALSE(MoveFileExA(PathOf("new").c_str(), PathOf("old").c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
#endif
  EXPECT_EQ(ReadBytes(PathOf("old")), std::vector<uint8_t>{'o'});
  EXPECT_EQ(ReadBytes(PathOf("new")), std::vector<uint8_t>{'n'});

  EXPECT_TRUE(MoveFileExA(PathOf("new").c_str(), PathOf("old").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadBytes(PathOf("old")), std::vector<uint8_t>{'n'});
  EXPECT_FALSE(Exists(PathOf("new")));

  // A folder in the way cannot be replaced by a file.
  std::filesystem::create_directory(PathOf("folder"));
  EXPECT_FALSE(MoveFileExA(PathOf("old").c_str(), PathOf("folder").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(Exists(PathOf("old")));
}

TEST_F(Win32FileTest, StreamCallsWriteReadAndFlushAFileAndTellItFromOtherKinds) {
  const std::string path = PathOf("stream.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
  DWORD done = 99;
  EXPECT_TRUE(WriteFile(file, "abc\n", 4, &done, nullptr));
  EXPECT_EQ(done, 4u);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'a', 'b', 'c', '\n'}));

  // The name is taken now, so creating it again fails instead of opening it.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "abc\n");
  // At the end a read succeeds with nothing read.
  done = 99;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(done, 0u);
  // Read access does not allow writing.
  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(CloseHandle(file));

  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FlushFileBuffers(file));
  EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

#ifndef _WIN32

// A FIFO (Windows has none in its file system) opens at once even with no
// writer, and shows as a pipe; a device as a character device.
TEST_F(Win32FileTest, OpeningAFifoNeverWaitsAndSpecialFilesShowTheirKind) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  struct Case {
    std::string path;
    DWORD type;
  };
  for (const Case& c : {Case{fifo, FILE_TYPE_PIPE}, Case{"/dev/null", FILE_TYPE_CHAR}}) {
    HANDLE file = CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.path;
    EXPECT_EQ(GetFileType(file), c.type) << c.path;
    EXPECT_TRUE(CloseHandle(file));
  }
}

TEST_F(Win32FileTest, AFullDiskFailsTheWriteOrTheFlushWithItsError) {
  const std::string path = PathOf("full.txt");
  HANDLE file = OpenExclusive(path);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 99;
  host::FailPosixCall(host::PosixCall::kWrite, 1, ENOSPC);
  EXPECT_FALSE(WriteFile(file, "abc", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);
  host::FailPosixCall(host::PosixCall::kFsync, 1, ENOSPC);
  EXPECT_FALSE(FlushFileBuffers(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  // A failed close still releases the file: its lock is gone.
  host::FailPosixCall(host::PosixCall::kClose, 1, EIO);
  EXPECT_FALSE(CloseHandle(file));
  file = OpenExclusive(path);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
}

#endif  // _WIN32

}  // namespace
