// The three custom numeric format patterns of the display helpers, with the Japanese separators:
// "." for decimals, "," between groups of three integer digits. Not a general pattern formatter.
#pragma once

#include <string>

#include "runtime/currency.h"

namespace morvale {

enum class NumberPattern {
  kGroupedTwoDecimals,  // "###,##0.##": grouped, at most two decimals, the "." always written
  kGrouped,             // "###,##0": grouped whole number
  kPlain,               // "#0": whole number, no grouping
};

// `value` written with `pattern`. It is rounded to the pattern's last digit place with a half away
// from zero, judged on the exact binary value of the double (so 1.125 gives 1.13, while 0.585,
// stored as 0.58499999…, gives 0.58). A minus sign leads a negative value unless it rounds to zero.
// A value of 2^53 or more in magnitude, NaN or an infinity raises RuntimeError 6.
std::u16string FormatNumber(double value, NumberPattern pattern);
// The same for the exact decimal value of a currency.
std::u16string FormatNumber(Currency value, NumberPattern pattern);

}  // namespace morvale
