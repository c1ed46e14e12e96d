// Flat lookup tables of code page 932 as Windows converts it, built once from the committed runs of
// cp932/tables.cpp and Windows' own rules; cp932/convert.h converts whole texts over them.
#pragma once

#include <array>
#include <cstdint>

namespace morvale {

// What Windows decodes an undefined or cut double-byte sequence to (its default character for
// code page 932, the katakana middle dot).
inline constexpr char16_t kCp932DefaultChar = 0x30FB;

// 0x81-0x9F and 0xE0-0xFC begin a double-byte character (0xA1-0xDF are single-byte katakana);
// 0x40-0xFC but 0x7F may follow one.
constexpr bool IsCp932LeadByte(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsCp932TrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

struct Cp932Tables {
  // Decoding. A byte whose lead_row is 0 is a character by itself: decode[0][byte]. A lead byte
  // (81-9F, E0-FC) takes the next byte as its trail: decode[lead_row[lead]][trail], which is
  // kCp932DefaultChar where the code is undefined.
  std::array<uint8_t, 256> lead_row;
  std::array<std::array<char16_t, 256>, 61> decode;
  // Encoding: UTF-16 code unit -> a single byte (below 0x100) or lead << 8 | trail. A unit that
  // the code page cannot hold, a surrogate included, maps to '?'.
  std::array<uint16_t, 0x10000> encode;
};

// The tables, built on first use (thread-safe) and never freed.
const Cp932Tables& Cp932();

}  // namespace morvale
