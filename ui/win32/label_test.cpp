#include "ui/win32/label.h"

#include <gtest/gtest.h>

#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(LabelWrapTest, BreaksAtLineEndsAndWrapsAtTheWidth) {
  struct Case {
    std::u16string text;
    size_t width;  // in code units: each is one unit wide
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"ab\r\n\r\ncd", 10, {u"ab", u"", u"cd"}},
      {u"ab\r\n", 10, {u"ab", u""}},
      {u"a\nb\rc", 10, {u"a", u"b", u"c"}},
      {u"", 10, {}},
      {u"abcdef", 4, {u"abcd", u"ef"}},               // a word wider than the line breaks inside
      {u"one two three", 9, {u"one two", u"three"}},  // the word goes whole to the next line
      {u"one two", 4, {u"one", u"two"}},              // the space at the break is dropped
      {u"日本語テキスト", 3, {u"日本語", u"テキス", u"ト"}},
      {u"税率Vanteo賃貸", 4, {u"税率", u"Vant", u"eo賃貸"}},
      {u"abc", 0, {u"a", u"b", u"c"}},                    // at least one character a line
      {u"a\U0001F600b", 2, {u"a", u"\U0001F600", u"b"}},  // a surrogate pair stays whole
  };
  for (const auto& c : cases) {
    const auto fit = [&c](std::u16string_view piece) { return std::min(piece.size(), c.width); };
    EXPECT_EQ(WrapLines(c.text, fit), c.lines) << ToUtf8(c.text) << " at width " << c.width;
  }
}

}  // namespace
}  // namespace morvale
