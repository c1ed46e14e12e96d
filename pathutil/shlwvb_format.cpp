// The size and time-interval texts of cShlwVB.
#include <cmath>
#include <cstdint>

#include "pathutil/number_format.h"
#include "pathutil/shlwvb.h"
#include "runtime/integer_rounding.h"
#include "runtime/runtime_error.h"

namespace morvale {

namespace {

struct SizeUnit {
  double divisor;
  const char16_t* text;
};

// Largest first: the first unit whose rounded quotient is above zero is shown.
constexpr SizeUnit kSizeUnits[] = {
    {1099511627776.0, u" TB"},
    {1073741824.0, u" GB"},
    {1048576.0, u" MB"},
    {1024.0, u" KB"},
};

constexpr char16_t kBytesText[] = u" ﾊﾞｲﾄ";

std::u16string Plain(int64_t value) {
  return FormatNumber(static_cast<double>(value), NumberPattern::kPlain);
}

}  // namespace

std::u16string cShlwVB::VBFormatKBSize(Currency curByteSize) {
  const double bytes = curByteSize.ToDouble();
  for (const SizeUnit& unit : kSizeUnits) {
    // The divisor is a power of two, so the quotient is exact. Rounding it makes a unit start just
    // above half of itself: exactly one half rounds to the even 0.
    const double quotient = bytes / unit.divisor;
    if (RoundToInteger<int16_t>(quotient) > 0) {
      return FormatNumber(quotient, NumberPattern::kGroupedTwoDecimals) + unit.text;
    }
  }
  return FormatNumber(curByteSize, NumberPattern::kGrouped) + kBytesText;
}

// No step can fail for a 32-bit count (every quotient fits its integer), so nothing is caught here.
std::u16string cShlwVB::VBFromTimeInterval(int32_t lngMiliSecond) {
  const double seconds = lngMiliSecond / 1000.0;
  // Rounded to nearest, ties to even: 2.5 s gives 2 and 90.5 s gives 90.
  const int64_t whole_seconds = static_cast<int64_t>(std::nearbyint(seconds));
  if (!(seconds > 60)) return Plain(whole_seconds) + u"秒";

  const int64_t minutes = whole_seconds / 60;
  std::u16string text;
  if (minutes > 60) {
    text = Plain(minutes / 60) + u"時間";
    if (minutes % 60 > 0) text += Plain(minutes % 60) + u"分";
  } else {
    text = Plain(minutes) + u"分";
    if (whole_seconds % 60 > 0) text += Plain(whole_seconds % 60) + u"秒";
  }
  return text;
}

}  // namespace morvale
