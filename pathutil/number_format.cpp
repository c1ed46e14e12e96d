#include "pathutil/number_format.h"

#include <cmath>
#include <cstdint>

#include "runtime/runtime_error.h"

namespace morvale {

namespace {

int Decimals(NumberPattern pattern) {
  return pattern == NumberPattern::kGroupedTwoDecimals ? 2 : 0;
}

uint64_t PowerOfTen(int exponent) {
  uint64_t result = 1;
  while (exponent-- > 0) result *= 10;
  return result;
}

// `units` is the magnitude counted in the pattern's last digit place (hundredths or ones).
std::u16string Render(bool negative, uint64_t units, NumberPattern pattern) {
  const int decimals = Decimals(pattern);
  const uint64_t divisor = PowerOfTen(decimals);
  uint64_t whole = units / divisor;
  uint64_t fraction = units % divisor;

  std::u16string digits;  // the integer digits, least significant first
  int count = 0;
  do {
    if (count > 0 && count % 3 == 0 && pattern != NumberPattern::kPlain) digits.push_back(u',');
    digits.push_back(static_cast<char16_t>(u'0' + whole % 10));
    whole /= 10;
    ++count;
  } while (whole > 0);

  std::u16string text;
  if (negative && units > 0) text.push_back(u'-');
  text.append(digits.rbegin(), digits.rend());
  if (decimals > 0) {
    text.push_back(u'.');
    std::u16string shown;
    for (int place = decimals - 1; place >= 0; --place) {
      shown.push_back(static_cast<char16_t>(u'0' + fraction / PowerOfTen(place) % 10));
    }
    // "#" places: trailing zeros are not significant.
    while (!shown.empty() && shown.back() == u'0') shown.pop_back();
    text += shown;
  }
  return text;
}

}  // namespace

std::u16string FormatNumber(double value, NumberPattern pattern) {
  constexpr double kTwoPow53 = 9007199254740992.0;
  const double magnitude = std::fabs(value);
  if (!(magnitude < kTwoPow53)) throw RuntimeError(kErrOverflow);

  // magnitude = mantissa × 2^exponent exactly, with mantissa < 2^53; scaled by 10^decimals (< 2^7)
  // the mantissa stays below 2^60, so the rounding below is done in exact integer arithmetic.
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const uint64_t scaled = mantissa * PowerOfTen(Decimals(pattern));

  uint64_t units = 0;
  if (exponent >= 0) {
    units = scaled << exponent;  // magnitude < 2^53, so exponent is 0 here
  } else if (-exponent < 62) {
    const int shift = -exponent;
    units = scaled >> shift;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    if (remainder >= (uint64_t{1} << (shift - 1))) ++units;  // half away from zero
  }
  // else: scaled < 2^60 <= 2^(shift-2), less than a quarter of the last place, so units stay 0.
  return Render(value < 0, units, pattern);
}

std::u16string FormatNumber(Currency value, NumberPattern pattern) {
  const int64_t scaled = value.scaled();
  // The magnitude of the most negative value does not fit int64_t, but it does fit uint64_t.
  const uint64_t magnitude =
      scaled < 0 ? uint64_t{0} - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  const uint64_t step = PowerOfTen(4 - Decimals(pattern));
  uint64_t units = magnitude / step;
  if (magnitude % step >= step / 2) ++units;  // half away from zero
  return Render(scaled < 0, units, pattern);
}

}  // namespace morvale
