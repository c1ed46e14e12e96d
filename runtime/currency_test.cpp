#include "runtime/currency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "runtime/runtime_error.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

TEST(CurrencyTest, FromIntegers) {
  struct Case {
    int64_t value;
    std::optional<int64_t> scaled;  // empty: overflow
  } cases[] = {
      {0, 0},
      {1, 10000},
      {-1, -10000},
      {922337203685477, INT64_C(9223372036854770000)},
      {-922337203685477, INT64_C(-9223372036854770000)},
      {922337203685478, std::nullopt},
      {-922337203685478, std::nullopt},
      {INT64_MIN, std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.scaled) {
      EXPECT_EQ(Currency(c.value).scaled(), *c.scaled) << c.value;
    } else {
      EXPECT_EQ(RaisedBy([&] { (void)Currency(c.value); }), kErrOverflow) << c.value;
    }
  }
  EXPECT_EQ(RaisedBy([] { (void)Currency(UINT64_MAX); }), kErrOverflow);
  EXPECT_EQ(Currency(uint32_t{4000000000}).scaled(), INT64_C(40000000000000));
}

// value × 10,000 is rounded to the nearest integer with ties to even.
TEST(CurrencyTest, FromDoubles) {
  struct Case {
    double value;
    std::optional<int64_t> scaled;  // empty: overflow
  } cases[] = {
      {1.5, 15000},
      {-2.25, -22500},
      {0.03125, 312},  // 312.5, an exact tie, to the even 312
      {0.09375, 938},  // 937.5 to the even 938
      {-0.03125, -312},
      {0.00025, 2},  // the product is the tie 2.5
      {0.00035, 4},
      {0.00004, 0},
      {0.00006, 1},
      {123.45674, 1234567},
      {922337203685477.0, INT64_C(9223372036854769664)},  // the nearest double of the product
      {922337203685477.6, std::nullopt},                  // beyond the largest currency
      {-1e15, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.scaled) {
      EXPECT_EQ(Currency(c.value).scaled(), *c.scaled) << c.value;
    } else {
      EXPECT_EQ(RaisedBy([&] { (void)Currency(c.value); }), kErrOverflow) << c.value;
    }
  }
}

TEST(CurrencyTest, ToDouble) {
  struct Case {
    int64_t scaled;
    double value;
  } cases[] = {
      {15000, 1.5},
      {-1, -0.0001},
      {INT64_MAX, 922337203685477.5807},
      {INT64_MIN, -922337203685477.5808},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Currency::FromScaled(c.scaled).ToDouble(), c.value) << c.scaled;
  }
}

}  // namespace
}  // namespace morvale
