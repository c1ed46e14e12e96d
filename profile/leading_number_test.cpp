#include "profile/leading_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

TEST(LeadingNumberTest, Val) {
  struct Case {
    std::u16string text;
    double value;
  } cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"12abc", 12},
      {u"  7", 7},
      {u"\t\n7\t", 7},
      {u"1 2 3", 123},  // blanks are skipped inside the number too
      {u"1\r2", 1},     // a carriage return is not a blank
      {u"\u30007", 0},  // nor is the ideographic space
      {u"１２", 0},     // full-width digits are no digits
      {u"2457", 2457},
      {u"24 and 57", 24},
      {u"-1.5", -1.5},
      {u"+2.5", 2.5},
      {u"- 3", -3},
      {u"--3", 0},
      {u"+-3", 0},
      {u".5", 0.5},
      {u"5.", 5},
      {u".", 0},
      {u"-", 0},
      {u"1.2.3", 1.2},
      {u"1,5", 1},  // only the period is a decimal point
      {u"1e3", 1000},
      {u"1E3", 1000},
      {u"1d3", 1000},
      {u"1D+3", 1000},
      {u"2.5e-1", 0.25},
      {u"1 e 3", 1000},
      {u"1e", 1},
      {u"1e+", 1},
      {u"1ex", 1},
      {u"1e3.5", 1000},
      {u"e3", 0},
      {u"1e-400", 0},
      {u"0e99999999999", 0},
      {u"1e10", 1e10},
      {u"&HFF", 255},
      {u"&hff", 255},
      {u"& H 1 0", 16},
      {u"&HFFFF", -1},  // up to 16 bits: a signed 16-bit value
      {u"&H8000", -32768},
      {u"&H7FFF", 32767},
      {u"&H0000FFFF", -1},
      {u"&H10000", 65536},  // up to 32 bits: a signed 32-bit value
      {u"&HFFFFFFFF", -1},
      {u"&H80000000", -2147483648.0},
      {u"&HFFG", 255},
      {u"&H", 0},
      {u"&O17", 15},
      {u"&o177777", -1},
      {u"&O8", 0},
      {u"&17", 0},
      {u"&", 0},
      {u"-&H10", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.value) << ToUtf8(c.text);
  }
}

TEST(LeadingNumberTest, ValOverflow) {
  const std::u16string cases[] = {
      u"1e400",       u"-1e400",        u"1e99999999999", std::u16string(400, u'9'),
      u"&H100000000", u"&O40000000000",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(RaisedBy([&] { (void)Val(text); }), kErrOverflow) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace morvale
