#include "runtime/integer_rounding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

TEST(IntegerRoundingTest, ThirtyTwoBits) {
  struct Case {
    double value;
    std::optional<int32_t> result;  // empty: overflow
  } cases[] = {
      {0, 0},
      {2.5, 2},
      {3.5, 4},
      {-1.5, -2},
      {-2.5, -2},
      {0.5, 0},
      {-0.5, 0},
      {2.4999999999999996, 2},
      {2.5000000000000004, 3},
      {1e3, 1000},
      {2147483647.0, INT32_MAX},
      {2147483647.4, INT32_MAX},
      {2147483647.5, std::nullopt},  // the tie goes to the even 2147483648
      {-2147483648.0, INT32_MIN},
      {-2147483648.5, INT32_MIN},  // the tie goes to the even -2147483648
      {-2147483648.6, std::nullopt},
      {1e10, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.result) {
      EXPECT_EQ(RoundToInteger<int32_t>(c.value), *c.result) << c.value;
    } else {
      EXPECT_EQ(RaisedBy([&] { (void)RoundToInteger<int32_t>(c.value); }), kErrOverflow) << c.value;
    }
  }
}

TEST(IntegerRoundingTest, SixteenBits) {
  struct Case {
    double value;
    std::optional<int16_t> result;  // empty: overflow
  } cases[] = {
      {2.5, 2},
      {-3.5, -4},
      {32767.4, INT16_MAX},
      {32767.5, std::nullopt},  // the tie goes to the even 32768
      {-32768.5, INT16_MIN},    // the tie goes to the even -32768
      {-32768.6, std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.result) {
      EXPECT_EQ(RoundToInteger<int16_t>(c.value), *c.result) << c.value;
    } else {
      EXPECT_EQ(RaisedBy([&] { (void)RoundToInteger<int16_t>(c.value); }), kErrOverflow) << c.value;
    }
  }
}

}  // namespace
}  // namespace morvale
