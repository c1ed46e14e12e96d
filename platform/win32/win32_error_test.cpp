#include "platform/win32/win32_error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(WindowsErrorTest, NumbersOfTheFailuresTheProgramMeets) {
  struct Case {
    DWORD windows_error;
    int32_t number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53}, {ERROR_PATH_NOT_FOUND, 76},    {ERROR_BAD_NETPATH, 76},
      {ERROR_BAD_NET_NAME, 76},   {ERROR_INVALID_DRIVE, 76},     {ERROR_ACCESS_DENIED, 70},
      {ERROR_WRITE_PROTECT, 70},  {ERROR_SHARING_VIOLATION, 70}, {ERROR_ALREADY_EXISTS, 58},
      {ERROR_FILE_EXISTS, 58},    {ERROR_DISK_FULL, 61},         {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_INVALID_NAME, 52},   {ERROR_NOT_READY, 71},         {ERROR_GEN_FAILURE, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RuntimeErrorNumberFor(c.windows_error), c.number) << "error " << c.windows_error;
  }
}

TEST(WindowsErrorTest, DescriptionIsTheStandardOneAndThePath) {
  const RuntimeError with_path = WindowsError(ERROR_ACCESS_DENIED, u"C:\\a\\system");
  EXPECT_EQ(with_path.number(), 70);
  EXPECT_EQ(with_path.description(), StandardDescription(70) + u"（C:\\a\\system）")
      << ToUtf8(with_path.description());

  const RuntimeError without_path = WindowsError(ERROR_PATH_NOT_FOUND, u"");
  EXPECT_EQ(without_path.description(), StandardDescription(76));
}

}  // namespace
}  // namespace morvale
