#include "runtime/currency.h"

#include <cmath>

#include "runtime/runtime_error.h"

namespace morvale {

Currency::Currency(double value) {
  // std::nearbyint rounds in the default mode, to nearest with ties to even. The product is the
  // double nearest to value × 10,000, so a decimal literal such as 0.00025, stored a hair above or
  // below the tie, lands on the tie and rounds to even, as the run time's conversion does.
  const double scaled = std::nearbyint(value * kScale);
  // 2^63 is exact as a double; every double in [-2^63, 2^63) converts to int64_t without overflow.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(scaled >= -kTwoPow63 && scaled < kTwoPow63)) RaiseOverflow();
  scaled_ = static_cast<int64_t>(scaled);
}

void Currency::RaiseOverflow() { throw RuntimeError(kErrOverflow); }

}  // namespace morvale
