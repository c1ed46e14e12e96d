#include "runtime/regexp.h"

#include <gtest/gtest.h>

#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

struct SearchCase {
  const char16_t* pattern;
  bool ignore_case;
  const char16_t* text;
  bool expected;
};

TEST(RegExpTest, TestIsASearchWithEcmaScriptRules) {
  const SearchCase cases[] = {
      {u"b", false, u"abc", true},  // a search, not a whole match
      {u"^b", false, u"abc", false},
      {u"c$", false, u"abc", true},
      {u"ABC", false, u"abc", false},
      {u"ABC", true, u"abc", true},
      {u"\\d", false, u"x5", true},
      {u"\\d", false, u"x\uFF15", false},  // full-width 5 is no digit
      {u"\\d", false, u"x\u0665", false},  // Arabic-Indic 5 neither
      {u"ａ", true, u"Ａ", true},          // full-width letters fold
      {u"σ", true, u"Σ", true},            // Greek folds
      {u"ж", true, u"Ж", true},            // Cyrillic folds
      {u"(?:b_|t_)?x", false, u"x", true},
      {u"a{0,2}z", false, u"aaaz", true},
  };
  for (const auto& c : cases) {
    RegExp re;
    re.IgnoreCase(c.ignore_case);
    re.Pattern(c.pattern);
    EXPECT_EQ(re.Test(c.text), c.expected) << ToUtf8(c.pattern) << " on " << ToUtf8(c.text);
  }
}

TEST(RegExpTest, ChangingThePatternOrCaseRuleTakesEffect) {
  RegExp re;
  re.Pattern(u"abc");
  EXPECT_FALSE(re.Test(u"ABC"));
  re.IgnoreCase(true);
  EXPECT_TRUE(re.Test(u"ABC"));
  re.Pattern(u"xyz");
  EXPECT_FALSE(re.Test(u"ABC"));
}

TEST(RegExpTest, BadPatternRaisesError5) {
  RegExp re;
  re.Pattern(u"(unclosed");
  EXPECT_EQ(RaisedBy([&] { re.Test(u"x"); }), 5);
}

}  // namespace
}  // namespace morvale
