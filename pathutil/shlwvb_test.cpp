#include "pathutil/shlwvb.h"

#include <gtest/gtest.h>

#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(ShlwVBTest, TrailingBackslash) {
  struct Case {
    const char16_t* input;
    const char16_t* added;
    const char16_t* removed;
  } cases[] = {
      {u"", u"\\", u""},
      {u"\\", u"\\", u""},
      {u"C:\\dir", u"C:\\dir\\", u"C:\\dir"},
      {u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir"},
      {u"C:\\", u"C:\\", u"C:"},
      {u"C:\\dir\\\\", u"C:\\dir\\\\", u"C:\\dir\\"},
      {u"C:/dir/", u"C:/dir/\\", u"C:/dir/"},
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    EXPECT_EQ(shlwvb.VBAddBackslash(c.input), c.added) << ToUtf8(c.input);
    EXPECT_EQ(mShlwVB::AddBackslash(c.input), c.added) << ToUtf8(c.input);
    EXPECT_EQ(shlwvb.VBRemoveBackslash(c.input), c.removed) << ToUtf8(c.input);
  }
}

}  // namespace
}  // namespace morvale
