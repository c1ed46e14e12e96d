#include "runtime/runtime_error.h"

#include <gtest/gtest.h>

#include "runtime/utf.h"

namespace morvale {
namespace {

// What the error boxes show of a failed file operation: the standard text, then the path.
TEST(RuntimeErrorTest, ErrorAboutAPathNamesItAfterTheStandardDescription) {
  const RuntimeError with_path = RuntimeErrorAbout(76, u"C:\\a\\表\\system");
  EXPECT_EQ(with_path.number(), 76);
  EXPECT_EQ(with_path.description(), u"パスが見つかりません。（C:\\a\\表\\system）")
      << ToUtf8(with_path.description());

  const RuntimeError without_path = RuntimeErrorAbout(70, u"");
  EXPECT_EQ(without_path.description(), u"書き込みできません。");
  EXPECT_EQ(RuntimeError(70).description(), without_path.description());
}

}  // namespace
}  // namespace morvale
