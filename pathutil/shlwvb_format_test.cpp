#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pathutil/shlwvb.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"

namespace morvale {
namespace {

using testing::RaisedBy;

// The unit is the largest whose quotient rounds (ties to even) above zero, so each starts just
// above half of itself; the number keeps at most two decimals and always its decimal point.
TEST(ShlwVBFormatTest, FormatKBSize) {
  struct Case {
    Currency bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0 ﾊﾞｲﾄ"},
      {512, u"512 ﾊﾞｲﾄ"},  // exactly half a KB rounds to the even 0
      {513, u"0.5 KB"},
      {600, u"0.59 KB"},  // 0.5859375
      {1000, u"0.98 KB"},
      {1023, u"1. KB"},  // 0.9990234375 rounds to 1.00
      {1024, u"1. KB"},
      {1152, u"1.13 KB"},  // 1.125, an exact half, goes away from zero
      {1536, u"1.5 KB"},
      {524288, u"512. KB"},
      {524289, u"0.5 MB"},
      {1234567, u"1.18 MB"},
      {536870912, u"512. MB"},
      {536870913, u"0.5 GB"},
      {INT64_C(10000000000), u"9.31 GB"},
      {INT64_C(549755813888), u"512. GB"},
      {INT64_C(549755813889), u"0.5 TB"},
      {INT64_C(1099511627776), u"1. TB"},
      {INT64_C(922337203685477), u"838.86 TB"},
      {Currency::FromScaled(INT64_MAX), u"838.86 TB"},
      {512.0001, u"0.5 KB"},  // a fraction just above half a KB
      {100.5, u"101 ﾊﾞｲﾄ"},   // the byte count rounds half away from zero
      {100.4999, u"100 ﾊﾞｲﾄ"},
      {-0.4, u"0 ﾊﾞｲﾄ"},  // no minus sign on a count shown as zero
      {-0.5, u"-1 ﾊﾞｲﾄ"},
      {-1, u"-1 ﾊﾞｲﾄ"},
      {-1000, u"-1,000 ﾊﾞｲﾄ"},
      {-33554944, u"-33,554,944 ﾊﾞｲﾄ"},  // its KB quotient -32768.5 rounds to the even -32768
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.bytes.scaled()) + " / 10000";
    EXPECT_EQ(shlwvb.VBFormatKBSize(c.bytes), c.text) << label;
  }
}

// Below -33,554,944 bytes the rounded KB quotient no longer fits 16 bits.
TEST(ShlwVBFormatTest, FormatKBSizeOverflowsBelowTheSmallestKBQuotient) {
  const Currency cases[] = {
      -33554945,
      -33554944.0001,
      INT64_C(-10000000000),
      Currency::FromScaled(INT64_MIN),
  };
  cShlwVB shlwvb;
  for (const auto& bytes : cases) {
    const std::string label = std::to_string(bytes.scaled()) + " / 10000";
    EXPECT_EQ(RaisedBy([&] { shlwvb.VBFormatKBSize(bytes); }), std::optional<int32_t>(kErrOverflow))
        << label;
  }
}

// Seconds up to 60, then minutes and seconds up to 60:59, then hours and minutes; whole seconds are
// rounded ties to even, and a zero trailing part is left out with its unit.
TEST(ShlwVBFormatTest, FromTimeInterval) {
  struct Case {
    int32_t milliseconds;
    const char16_t* text;
  } cases[] = {
      {0, u"0秒"},
      {400, u"0秒"},
      {500, u"0秒"},  // 0.5 goes to the even 0
      {1500, u"2秒"},
      {2500, u"2秒"},
      {59000, u"59秒"},
      {59500, u"60秒"},
      {60000, u"60秒"},  // 60 is not greater than 60
      {60001, u"1分"},
      {60400, u"1分"},
      {61000, u"1分1秒"},
      {90500, u"1分30秒"},
      {120000, u"2分"},
      {3600000, u"60分"},
      {3600500, u"60分"},  // 3600.5 goes to the even 3600
      {3659000, u"60分59秒"},
      {3659500, u"1時間1分"},  // 3659.5 goes to the even 3660, 61 minutes
      {3660000, u"1時間1分"},
      {7230000, u"2時間"},  // the 30 seconds are not shown
      {7290000, u"2時間1分"},
      {36000000, u"10時間"},
      {INT32_MAX, u"596時間31分"},
      {-5000, u"-5秒"},
      {-500, u"0秒"},
      {-1500, u"-2秒"},
      {INT32_MIN, u"-2147484秒"},  // never grouped
  };
  cShlwVB shlwvb;
  for (const auto& c : cases) {
    EXPECT_EQ(shlwvb.VBFromTimeInterval(c.milliseconds), c.text) << c.milliseconds;
  }
}

}  // namespace
}  // namespace morvale
