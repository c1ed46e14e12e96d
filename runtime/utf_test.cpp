#include "runtime/utf.h"

#include <gtest/gtest.h>

namespace morvale {
namespace {

TEST(UtfTest, RoundTripsAndReplacesWhatIsInvalid) {
  EXPECT_EQ(ToUtf8(u"aé表\U0001F600"), "a\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("a\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80"), u"aé表\U0001F600");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_EQ(FromUtf8("\xFF"), u"\uFFFD");
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD");      // overlong
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD");  // encoded surrogate
  EXPECT_EQ(FromUtf8("\xE8\xA1"), u"\uFFFD");      // cut at the end
}

}  // namespace
}  // namespace morvale
