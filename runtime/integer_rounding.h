// RoundToInteger: the run time's conversion of a double to a 16- or 32-bit integer: to the nearest
// integer, ties to even (2.5 gives 2, 3.5 gives 4, -1.5 gives -2); a result outside the type's
// range, or NaN, raises RuntimeError 6 (overflow).
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

#include "runtime/runtime_error.h"

namespace morvale {

template <std::signed_integral T>
requires(sizeof(T) <= 4)  // every bound of the type is exact as a double
    T RoundToInteger(double value) {
  // std::nearbyint rounds in the default mode: to nearest, ties to even.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<T>::max()))) {
    throw RuntimeError(kErrOverflow);
  }
  return static_cast<T>(rounded);
}

}  // namespace morvale
