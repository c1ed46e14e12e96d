// A refused write's reason on Windows: the last error of the write that gave 0, kept before any
// other call can change it, and the system's own text for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/code_page.h"
#include "platform/profile_functions.h"
#include "runtime/utf.h"
#include "testing/temp_dir.h"

namespace morvale::platform {
namespace {

// The texts of the errors a refused write meets: each the system's message (FormatMessageW in the
// user's language), without the line end the system ends it with, and each its own.
TEST(SystemErrorTextTest, EachErrorHasItsOwnTextWithoutALineEnd) {
  const uint32_t errors[] = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
                             ERROR_DISK_FULL,     ERROR_WRITE_PROTECT,     ERROR_PATH_NOT_FOUND};
  std::u16string previous;
  for (const uint32_t error : errors) {
    const std::u16string text = SystemErrorText(error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_NE(text.back(), u'\n') << error;
    EXPECT_NE(text.back(), u'\r') << error;
    EXPECT_NE(text, previous) << error;
    previous = text;
  }
  EXPECT_EQ(SystemErrorText(0xDEAD0000u), u"") << "an error the system has no text for";
}

// A write into a missing folder gives 0 with ERROR_PATH_NOT_FOUND; the error is kept through
// calls that change the thread's last error.
TEST(SystemErrorTextTest, FailedWriteKeepsItsLastError) {
  testing::TempDir dir;
  const std::string file = ToAnsi(dir.WinPath("missing\\a.ini"));
  ASSERT_EQ(WritePrivateProfileStringA("s", "k", "v", file.c_str()), 0);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LastWriteError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace morvale::platform
