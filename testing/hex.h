// Hex: bytes and UTF-16 text spelled out for test messages ("81 45", "U+30FB U+0041"), so that a
// failed comparison of code page 932 or UTF-16 text shows which code units differ; and hex digits
// read back, for the test tools that parse escapes (strace's "\x41", the case scripts' bytes).
// Header only, with no other dependency, so that the cross-built comparison driver can use it.
#pragma once

#include <string>
#include <string_view>

namespace morvale::testing {

inline void AppendHexDigits(std::string& text, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 15];
}

// The value of hex digit `c` (either case), or -1 when it is none.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline std::string Hex(std::string_view bytes) {
  std::string text;
  for (const unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    AppendHexDigits(text, b, 2);
  }
  return text;
}

inline std::string Hex(std::u16string_view units) {
  std::string text;
  for (const char16_t u : units) {
    if (!text.empty()) text += ' ';
    text += "U+";
    AppendHexDigits(text, u, 4);
  }
  return text;
}

}  // namespace morvale::testing
