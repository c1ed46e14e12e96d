#include "profile/leading_number.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "runtime/runtime_error.h"

namespace morvale {

namespace {

// Walks a text with the blanks that Val strips taken out.
class BlankSkipper {
 public:
  explicit BlankSkipper(std::u16string_view text) : text_(text) {}

  // The next character that is not a blank, or NUL at the end.
  char16_t Peek() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : u'\0';
  }
  void Next() { ++pos_; }
  size_t position() const { return pos_; }
  void Rewind(size_t position) { pos_ = position; }

 private:
  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

  std::u16string_view text_;
  size_t pos_ = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int DigitValue(char16_t c, int radix) {
  int value = radix;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < radix ? value : -1;
}

// The digits after "&H" or "&O", as a 16- or 32-bit two's-complement value.
double RadixNumber(BlankSkipper& in, int radix) {
  uint64_t value = 0;
  for (int digit; (digit = DigitValue(in.Peek(), radix)) >= 0; in.Next()) {
    value = value * radix + digit;
    if (value > 0xFFFFFFFF) throw RuntimeError(kErrOverflow);
  }
  if (value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

double DecimalNumber(BlankSkipper& in) {
  std::string number;
  if (in.Peek() == u'-' || in.Peek() == u'+') {
    if (in.Peek() == u'-') number.push_back('-');
    in.Next();
  }
  bool any_digit = false;
  bool period = false;
  // Where the first significant digit stands relative to the period, to tell overflow from
  // underflow when the double cannot hold the number.
  int64_t magnitude = 0;
  bool significant = false;
  for (char16_t c; (c = in.Peek()), IsDigit(c) || (c == u'.' && !period); in.Next()) {
    if (c == u'.') {
      period = true;
    } else {
      any_digit = true;
      if (c != u'0') significant = true;
      if (!period && significant) ++magnitude;
      if (period && !significant) --magnitude;
    }
    number.push_back(static_cast<char>(c));
  }
  if (!any_digit) return 0;

  int64_t exponent = 0;
  const char16_t marker = in.Peek();
  if (marker == u'E' || marker == u'e' || marker == u'D' || marker == u'd') {
    const size_t before_marker = in.position();
    in.Next();
    bool negative = false;
    if (in.Peek() == u'-' || in.Peek() == u'+') {
      negative = in.Peek() == u'-';
      in.Next();
    }
    bool exponent_digit = false;
    for (; IsDigit(in.Peek()); in.Next()) {
      exponent_digit = true;
      // Far beyond the range of a double already; the rest cannot bring it back.
      if (exponent < 100000) exponent = exponent * 10 + (in.Peek() - u'0');
    }
    if (negative) exponent = -exponent;
    if (!exponent_digit) in.Rewind(before_marker);
  }
  number += 'e';
  number += std::to_string(exponent);

  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (significant && magnitude + exponent > 0) throw RuntimeError(kErrOverflow);
    return 0;  // too small to be anything but 0 for every use here
  }
  return value;
}

}  // namespace

double Val(std::u16string_view text) {
  BlankSkipper in(text);
  if (in.Peek() == u'&') {
    in.Next();
    const char16_t prefix = in.Peek();
    in.Next();
    if (prefix == u'H' || prefix == u'h') return RadixNumber(in, 16);
    if (prefix == u'O' || prefix == u'o') return RadixNumber(in, 8);
    return 0;
  }
  return DecimalNumber(in);
}

}  // namespace morvale
