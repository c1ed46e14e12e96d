// A name argument of printable ASCII bytes, as the byte searches (header_search, key_search) look
// for it: by its last byte, followed by a byte that may end a name, and its first byte where the
// name would begin, after a byte that may stand before a name; then compared whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvale::ini {

inline bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

class AsciiName {
 public:
  // `name` (which must outlive the result) when it is not empty and all its bytes are printable
  // ASCII (0x21-0x7E), else nullopt. Such a name matches only a name of the same bytes, ASCII
  // letters in either case: no character of code page 932 outside ASCII upper-cases into ASCII.
  static std::optional<AsciiName> Of(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (const char b : name) {
      const auto c = static_cast<unsigned char>(b);
      if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    }
    AsciiName ascii;
    ascii.bytes_ = name;
    const auto l = static_cast<unsigned char>(name.back());
    ascii.last_fold_ = IsAsciiLetter(l) ? 0x20 : 0;
    ascii.last_ = static_cast<char>(l | static_cast<unsigned char>(ascii.last_fold_));
    const auto f = static_cast<unsigned char>(name.front());
    ascii.first_fold_ = IsAsciiLetter(f) ? 0x20 : 0;
    ascii.first_ = static_cast<char>(f | static_cast<unsigned char>(ascii.first_fold_));
    return ascii;
  }

  std::string_view bytes() const { return bytes_; }
  // The last byte, lower-case when it is a letter, and 0x20 when it is a letter (OR-ing it into
  // an ASCII byte folds its case), else 0.
  char last() const { return last_; }
  char last_fold() const { return last_fold_; }
  // The same for the first byte.
  char first() const { return first_; }
  char first_fold() const { return first_fold_; }

  // True when the name's bytes end at text[end] (inclusive), at or after `from`: the bytes
  // text[end + 1 - size, end] are the name's, ASCII letters in either case.
  bool EndsAt(std::string_view text, size_t from, size_t end) const {
    const size_t size = bytes_.size();
    if (end + 1 < from + size) return false;
    const size_t begin = end + 1 - size;
    for (size_t k = 0; k < size; ++k) {
      const auto a = static_cast<unsigned char>(text[begin + k]);
      const auto b = static_cast<unsigned char>(bytes_[k]);
      if (IsAsciiLetter(b) ? (a | 0x20) != (b | 0x20) : a != b) return false;
    }
    return true;
  }

 private:
  std::string_view bytes_;
  char last_ = 0;
  char last_fold_ = 0;
  char first_ = 0;
  char first_fold_ = 0;
};

}  // namespace morvale::ini
