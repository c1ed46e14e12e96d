// A refused write of the Linux engine, told as Windows tells it: the file layer's reason as the
// Windows error it corresponds to, and that error's Japanese text.
#include "platform/posix/write_failure_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/code_page.h"
#include "platform/posix/ini_faulty_file_ops.h"
#include "platform/posix/ini_file_ops.h"
#include "platform/profile_functions.h"
#include "runtime/utf.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::TempDir;

constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kWriteProtect = 19;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kDiskFull = 112;

// Every reason the file layer gives for a 0 (platform/posix/ini_file.h, WriteReport::error), with
// the Windows error that refuses a write for the same cause.
TEST(WriteFailureTest, EachReasonOfTheFileLayerIsAWindowsErrorWithItsText) {
  struct Case {
    int error_number;
    uint32_t windows_error;
  };
  const Case
      cases[] =
          {
              {EWOULDBLOCK, kSharingViolation},  // another process held the lock all the wait
              {ESTALE, kSharingViolation},       // the file was replaced while it was read
              {EACCES, kAccessDenied},
              {EPERM, kAccessDenied},
              {ELOOP, kAccessDenied},  // another user's link, not followed
              {EROFS, kWriteProtect},
              {ENOSPC, kDiskFull},
              {EDQUOT, kDiskFull},
              {0, 0},
          };
  for (const Case& c : cases) {
    const uint32_t windows_error = WindowsErrorForErrno(c.error_number);
    EXPECT_EQ(windows_error, c.windows_error) << "errno " << c.error_number;
    if (windows_error != 0) {
      EXPECT_FALSE(platform::SystemErrorText(windows_error).empty())
          << "no text for Windows error " << windows_error;
    }
  }
  EXPECT_EQ(platform::SystemErrorText(0), u"") << "0 is no failure";
}

// The table holds each error once, and each text as Windows ends its messages.
TEST(WriteFailureTest, TextsTableHoldsEachErrorOnceWithAWholeSentence) {
  std::set<uint32_t> seen;
  for (const WindowsErrorText& row : WindowsErrorTexts()) {
    EXPECT_TRUE(seen.insert(row.error).second) << "Windows error " << row.error << " twice";
    const std::u16string text = row.text;
    ASSERT_FALSE(text.empty()) << row.error;
    EXPECT_EQ(text.back(), u'。') << ToUtf8(text);
    EXPECT_EQ(platform::SystemErrorText(row.error), text) << row.error;
  }
}

// Through the real engine: the step that fails decides the error the next call reports, and a
// write that then succeeds leaves no reason behind.
TEST(WriteFailureTest, FailedWriteReportsItsReasonUntilAWriteSucceeds) {
  struct Case {
    posix::Step step;
    int error_number;
    uint32_t windows_error;
    const char16_t* text;
  };
  const Case cases[] = {
      {posix::Step::kLock, EWOULDBLOCK, kSharingViolation,
       u"プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
      {posix::Step::kWrite, ENOSPC, kDiskFull, u"ディスクに十分な空き領域がありません。"},
      // A fault Windows has no counterpart for gives no reason rather than a wrong one.
      {posix::Step::kSync, EIO, 0, u""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("a.ini", "[s]\r\nk=1\r\n");
    const std::string file = ToAnsi(dir.WinPath("a.ini"));
    posix::FaultyFileOps failing;
    failing.FailFirst(c.step, c.error_number);
    {
      const posix::ScopedFileOps installed(&failing);
      ASSERT_EQ(platform::WritePrivateProfileStringA("s", "k", "2", file.c_str()), 0)
          << "errno " << c.error_number;
    }
    EXPECT_EQ(platform::LastWriteError(), c.windows_error) << "errno " << c.error_number;
    EXPECT_EQ(platform::SystemErrorText(platform::LastWriteError()), c.text);
    ASSERT_NE(platform::WritePrivateProfileStringA("s", "k", "3", file.c_str()), 0);
    EXPECT_EQ(platform::LastWriteError(), 0u) << "errno " << c.error_number;
  }
}

// A file without write permission is refused for everyone, root too, as Windows refuses a
// read-only file: ERROR_ACCESS_DENIED.
TEST(WriteFailureTest, ReadOnlyFileIsAccessDenied) {
  TempDir dir;
  const auto path = dir.Write("a.ini", "[s]\r\nk=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string file = ToAnsi(dir.WinPath("a.ini"));
  EXPECT_EQ(platform::WritePrivateProfileStringA("s", "k", "2", file.c_str()), 0);
  EXPECT_EQ(platform::LastWriteError(), kAccessDenied);
  EXPECT_EQ(platform::SystemErrorText(kAccessDenied), u"アクセスが拒否されました。");
  chmod(path.c_str(), 0644);
}

// A write refused before the file is looked at (a null section without the flush's null key and
// value) gives no reason: never the reason of the write before it.
TEST(WriteFailureTest, WriteRefusedOnItsArgumentsShowsNoEarlierReason) {
  TempDir dir;
  const auto path = dir.Write("a.ini", "[s]\r\nk=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string file = ToAnsi(dir.WinPath("a.ini"));
  ASSERT_EQ(platform::WritePrivateProfileStringA("s", "k", "2", file.c_str()), 0);
  ASSERT_EQ(platform::LastWriteError(), kAccessDenied);
  EXPECT_EQ(platform::WritePrivateProfileStringA(nullptr, "k", "2", file.c_str()), 0);
  EXPECT_EQ(platform::LastWriteError(), 0u) << "the string write's refusal";
  ASSERT_EQ(platform::WritePrivateProfileStringA("s", "k", "2", file.c_str()), 0);
  EXPECT_EQ(platform::WritePrivateProfileSectionA(nullptr, "k=2\0", file.c_str()), 0);
  EXPECT_EQ(platform::LastWriteError(), 0u) << "the section write's refusal";
  chmod(path.c_str(), 0644);
}

}  // namespace
}  // namespace morvale
