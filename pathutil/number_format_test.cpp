#include "pathutil/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

constexpr NumberPattern kTwo = NumberPattern::kGroupedTwoDecimals;
constexpr NumberPattern kGrouped = NumberPattern::kGrouped;
constexpr NumberPattern kPlain = NumberPattern::kPlain;

// A half at the last shown place goes away from zero, judged on the double's exact binary value.
TEST(NumberFormatTest, Doubles) {
  struct Case {
    double value;
    NumberPattern pattern;
    const char16_t* text;
  } cases[] = {
      {1.125, kTwo, u"1.13"},  // exact in binary: a true half
      {0.585, kTwo, u"0.58"},  // stored as 0.58499999…
      {2.675, kTwo, u"2.67"},  // stored as 2.67499999…
      {0.125, kTwo, u"0.13"},
      {-1.125, kTwo, u"-1.13"},
      {1.0, kTwo, u"1."},   // the decimal point stays when no decimal is left
      {1.5, kTwo, u"1.5"},  // trailing zeros of the fraction are dropped
      {0.0, kTwo, u"0."},
      {0.004, kTwo, u"0."},
      {-0.004, kTwo, u"0."},  // rounds to zero: no minus sign
      {-0.0, kTwo, u"0."},
      {0.995, kTwo, u"0.99"},  // stored below the half
      {0.9951, kTwo, u"1."},
      {999.999, kTwo, u"1,000."},
      {1234567.891, kTwo, u"1,234,567.89"},
      {5e-324, kTwo, u"0."},  // the smallest subnormal
      {123.0, kGrouped, u"123"},
      {1234.0, kGrouped, u"1,234"},
      {999999.5, kGrouped, u"1,000,000"},
      {-1234567.5, kGrouped, u"-1,234,568"},
      {2.5, kPlain, u"3"},  // the pattern rounds half away, unlike the integer conversions
      {-2.5, kPlain, u"-3"},
      {0.49999999999999994, kPlain, u"0"},
      {1234567.0, kPlain, u"1234567"},
      {9007199254740991.0, kPlain, u"9007199254740991"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text)
        << std::to_string(c.value) << " pattern " << static_cast<int>(c.pattern);
  }
}

TEST(NumberFormatTest, DoublesOutOfRangeOverflow) {
  const double cases[] = {9007199254740992.0, -1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double value : cases) {
    EXPECT_EQ(RaisedBy([&] { FormatNumber(value, kPlain); }), std::optional<int32_t>(kErrOverflow))
        << value;
  }
}

// A currency rounds on its exact four decimals.
TEST(NumberFormatTest, Currencies) {
  struct Case {
    int64_t scaled;
    NumberPattern pattern;
    const char16_t* text;
  } cases[] = {
      {5000, kGrouped, u"1"},
      {4999, kGrouped, u"0"},
      {-5000, kGrouped, u"-1"},
      {-4999, kGrouped, u"0"},
      {12345, kTwo, u"1.23"},
      {12350, kTwo, u"1.24"},
      {-12350, kTwo, u"-1.24"},
      {10000, kTwo, u"1."},
      {12345678900000, kGrouped, u"1,234,567,890"},
      {INT64_MAX, kGrouped, u"922,337,203,685,478"},
      {INT64_MIN, kGrouped, u"-922,337,203,685,478"},
      {INT64_MIN, kTwo, u"-922,337,203,685,477.58"},
      {INT64_MIN, kPlain, u"-922337203685478"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(Currency::FromScaled(c.scaled), c.pattern), c.text)
        << c.scaled << " pattern " << static_cast<int>(c.pattern);
  }
}

}  // namespace
}  // namespace morvale
