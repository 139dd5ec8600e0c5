#include "base/plain_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/file_replace.h"
#include "tests/support/scratch_folder.h"
#ifndef _WIN32
#include "platform/linux/host_settings.h"
#endif

namespace {

std::string Read(const std::string& path, PlainFileRead* outcome) {
  char bytes[64];
  DWORD size = 0;
  *outcome = ReadPlainFile(path.c_str(), bytes, sizeof(bytes), &size);
  return std::string(bytes, size);
}

// An editor or a backup program that holds the file open for writing, with
// every sharing granted, does not keep the game from reading it.
TEST(PlainFile, AFileHeldOpenWithFullSharingIsRead) {
  const test_support::ScratchFolder scratch{"plain_file"};
  const std::string path = (scratch / "setup.cfg").string();
  ASSERT_TRUE(test_support::WriteFileText(path, "held"));
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  PlainFileRead outcome;
  EXPECT_EQ(Read(path, &outcome), "held");
  EXPECT_EQ(outcome, PlainFileRead::kRead);
  CloseHandle(holder);
}

// Reads while another thread replaces the file see the old text or the new
// one, never a failure.
TEST(PlainFile, ReadsMeetingAReplaceSucceed) {
  const test_support::ScratchFolder scratch{"plain_file"};
  const std::string path = (scratch / "setup.cfg").string();
  ASSERT_TRUE(ReplaceFileContents(path.c_str(), "first", 5, nullptr));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; !done; ++i) ReplaceFileContents(path.c_str(), i % 2 == 0 ? "even" : "odd!", 4, nullptr);
  });
  int failed = 0;
  int other = 0;
  for (int i = 0; i < 500; ++i) {
    PlainFileRead outcome;
    const std::string text = Read(path, &outcome);
    if (outcome != PlainFileRead::kRead) {
      ++failed;
    } else if (text != "first" && text != "even" && text != "odd!") {
      ++other;
    }
  }
  done = true;
  writer.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(other, 0);
}

#ifndef _WIN32
// A sharing violation is tried again, for a bounded time; one that lasts
// is reported as what it is.
TEST(PlainFile, ASharingViolationIsRetriedThenReported) {
  const test_support::ScratchFolder scratch{"plain_file"};
  const std::string path = (scratch / "setup.cfg").string();
  ASSERT_TRUE(test_support::WriteFileText(path, "text"));
  host::ClearPosixFaults();
  host::FailPosixCall(host::PosixCall::kFlock, 1, EWOULDBLOCK);
  PlainFileRead outcome;
  EXPECT_EQ(Read(path, &outcome), "text");
  EXPECT_EQ(outcome, PlainFileRead::kRead);
  EXPECT_EQ(host::PosixCallCount(host::PosixCall::kFlock), 2u);

  host::ClearPosixFaults();
  host::FailPosixCall(host::PosixCall::kFlock, 1, EWOULDBLOCK, true);
  EXPECT_EQ(Read(path, &outcome), "");
  EXPECT_EQ(outcome, PlainFileRead::kOpenFailed);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(host::PosixCallCount(host::PosixCall::kFlock), 21u);
  host::ClearPosixFaults();
}
#endif

}  // namespace
