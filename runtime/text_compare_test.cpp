#include "runtime/text_compare.h"

#include <gtest/gtest.h>

#include "runtime/utf.h"

namespace morvale {
namespace {

constexpr size_t npos = std::u16string_view::npos;

TEST(TextCompareTest, ExactAndTextEquality) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool exact;
    bool text;
  } cases[] = {
      {u"abc", u"abc", true, true},
      {u"abc", u"ABC", false, true},
      {u"ａｂｃ", u"ＡＢＣ", false, true},  // full-width Latin
      {u"αβγ", u"ΑΒΓ", false, true},        // Greek
      {u"дом", u"ДОМ", false, true},        // Cyrillic
      {u"abc", u"ａｂｃ", false, false},    // width is not case
      {u"ß", u"SS", false, false},          // simple mapping only, one unit each
      {u"", u"", true, true},
      {u"a", u"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextEqual(c.a, c.b, CompareMode::kExact), c.exact)
        << ToUtf8(c.a) << "/" << ToUtf8(c.b);
    EXPECT_EQ(TextEqual(c.a, c.b, CompareMode::kText), c.text) << ToUtf8(c.a) << "/" << ToUtf8(c.b);
  }
}

TEST(TextCompareTest, FindFirstAndLast) {
  EXPECT_EQ(FindFirst(u"C:\\Dir\\File.txt", u"dir", CompareMode::kExact), npos);
  EXPECT_EQ(FindFirst(u"C:\\Dir\\File.txt", u"dir", CompareMode::kText), 3u);
  EXPECT_EQ(FindFirst(u"abcabc", u"c", CompareMode::kExact), 2u);
  EXPECT_EQ(FindLast(u"abcabc", u"C", CompareMode::kText), 5u);
  EXPECT_EQ(FindLast(u"abcabc", u"C", CompareMode::kExact), npos);
  EXPECT_EQ(FindFirst(u"abc", u"", CompareMode::kExact), 0u);
  EXPECT_EQ(FindFirst(u"", u"", CompareMode::kExact), 0u);
  EXPECT_EQ(FindFirst(u"ab", u"abc", CompareMode::kText), npos);
}

}  // namespace
}  // namespace morvale
