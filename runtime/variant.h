// Variant: the run time's value of one of several kinds (Empty, Null, text, number, boolean, date)
// and its conversion to text, as the run time writes values under the Japanese locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

namespace morvale {

class Variant {
 public:
  enum class Kind { kEmpty, kNull, kText, kInteger, kDouble, kBoolean, kDate };

  // Empty: no value yet, as a variable that was never assigned.
  Variant() = default;
  Variant(std::u16string text) : value_(std::move(text)) {}
  Variant(const char16_t* text) : value_(std::u16string(text)) {}
  // A narrow literal would otherwise become a boolean through the pointer conversion.
  Variant(const char*) = delete;
  Variant(double number) : value_(number) {}
  // Any whole number (Integer, Long and wider) is kept exactly; characters and booleans are not
  // numbers here.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
           !std::same_as<T, char8_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
      Variant(T number)
      : value_(static_cast<int64_t>(number)) {}
  Variant(bool boolean) : value_(boolean) {}

  // Null: a value known to be missing. It has no text form.
  static Variant Null() {
    Variant result;
    result.value_ = NullValue{};
    return result;
  }
  // The date and time given by its fields, kept as the run time keeps a date: days since
  // 1899/12/30 with the time of day as the fraction (before that day the fraction still counts
  // forward from midnight). Fields out of their usual range carry over as in DateSerial and
  // TimeSerial (month 13 is January of the next year).
  static Variant Date(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                      int32_t minute = 0, int32_t second = 0);
  // The date whose serial number (days since 1899/12/30, time as the fraction) is `serial`.
  static Variant DateFromSerial(double serial) {
    Variant result;
    result.value_ = DateValue{serial};
    return result;
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::kEmpty; }
  bool IsNull() const { return kind() == Kind::kNull; }

  // The text form, as the run time's conversion of a variant to text gives it:
  // - Empty: the empty text; text: as it is;
  // - whole numbers in decimal with a leading "-" when negative;
  // - a double with at most 15 significant digits and no trailing zeros after the period
  //   ("2.5", "5", "0.1"); written with an exponent ("1E+20", "1.5E-07") when its decimal
  //   exponent is 15 or more or below -4. NaN or an infinity raises RuntimeError 6 (overflow);
  // - booleans "True" and "False";
  // - dates "yyyy/mm/dd", followed by " h:mm:ss" when there is a time of day; a date on day 0
  //   (1899/12/30) is written as its time alone ("0:00:00" at midnight). A serial outside the
  //   years 100 to 9999 raises RuntimeError 6.
  // Null raises RuntimeError 94 (invalid use of Null).
  std::u16string ToText() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct NullValue {
    friend bool operator==(NullValue, NullValue) = default;
  };
  struct DateValue {
    double serial;
    friend bool operator==(DateValue, DateValue) = default;
  };

  // The alternatives in the order of Kind.
  std::variant<std::monostate, NullValue, std::u16string, int64_t, double, bool, DateValue> value_;
};

}  // namespace morvale
