// Currency: the run time's fixed-point number, a signed 64-bit integer holding the value times
// 10,000 (four decimal places, −922,337,203,685,477.5808 to 922,337,203,685,477.5807).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace morvale {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;

  // Converts a whole number, as the run time converts a number passed to a currency parameter,
  // hence implicit. A value outside the range raises RuntimeError 6 (overflow).
  template <std::integral T>
  Currency(T value) : scaled_(ScaleInteger(value)) {}

  // Converts a double rounded to four decimal places: the value times 10,000 is rounded to the
  // nearest integer, ties to even (so 0.00025 gives 0.0002 and 0.00035 gives 0.0004). NaN, an
  // infinity or a value outside the range raises RuntimeError 6.
  Currency(double value);

  // The currency whose stored integer is `scaled` (the value times 10,000).
  static constexpr Currency FromScaled(int64_t scaled) {
    Currency result;
    result.scaled_ = scaled;
    return result;
  }

  // The stored integer: the value times 10,000.
  constexpr int64_t scaled() const { return scaled_; }
  // The value as the nearest double.
  double ToDouble() const { return static_cast<double>(scaled_) / kScale; }

  friend constexpr bool operator==(Currency, Currency) = default;

 private:
  template <std::integral T>
  static int64_t ScaleInteger(T value) {
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kScale;
    if constexpr (std::is_signed_v<T>) {
      if (value > kLimit || value < -kLimit) RaiseOverflow();
    } else {
      if (value > static_cast<uint64_t>(kLimit)) RaiseOverflow();
    }
    return static_cast<int64_t>(value) * kScale;
  }
  [[noreturn]] static void RaiseOverflow();

  int64_t scaled_ = 0;
};

}  // namespace morvale
