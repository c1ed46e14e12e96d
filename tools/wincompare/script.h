// The words of a case-script line, shared by the Windows driver and the Linux twin: bare words,
// "escaped" byte strings, u"…" text stored as UTF-16LE bytes, x"…" hex bytes and ~ for a null
// pointer. Portable code only: it is compiled by both the host compiler and mingw-w64.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvale::wincompare {

// One word of a line: its bytes, or a null pointer.
struct Arg {
  bool null = false;
  std::string bytes;
};

// Splits `line` into words. "…" takes the escapes \\ \" \r \n \t \v \0 and \xHH; u"…" takes those
// and \uHHHH, and turns its UTF-8 text into UTF-16LE bytes; x"…" is hex digits, spaces allowed.
// On success fills *args and returns true; a malformed word returns false with *error set.
bool SplitLine(std::string_view line, std::vector<Arg>* args, std::string* error);

// Upper-case hex of each byte ("" for none).
std::string Hex(std::string_view bytes);
// Upper-case hex of each code unit, four digits apiece.
std::string HexUnits(std::u16string_view units);

// UTF-16LE bytes to code units (an odd last byte is dropped) and back.
std::u16string UnitsFromLe(std::string_view bytes);
std::string LeFromUnits(std::u16string_view units);

// A decimal integer word ("-12", "4096"); false when the word is not one or overflows 64 bits.
bool ParseInteger(const Arg& arg, long long* value);

}  // namespace morvale::wincompare
