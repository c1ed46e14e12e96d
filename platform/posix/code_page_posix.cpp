// ToAnsi / FromAnsi on Linux: code page 932, converted as Windows' WideCharToMultiByte and
// MultiByteToWideChar convert it, over the flat tables of cp932_codec.h.
#include "platform/code_page.h"
#include "platform/posix/cp932_codec.h"

namespace morvale {

std::string ToAnsi(std::u16string_view text) {
  const auto& encode = Cp932().encode;
  std::string out(text.size() * 2, '\0');
  char* o = out.data();
  for (const char16_t unit : text) {
    const uint16_t code = encode[unit];
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code);
  }
  out.resize(o - out.data());
  return out;
}

// Bad double bytes decode to the default character, as in Windows: a lead byte with an undefined
// or invalid trail byte is one default character for both bytes, except that a NUL trail byte is
// left to decode on its own; a lead byte at the very end is one default character.
std::u16string FromAnsi(std::string_view bytes) {
  const Cp932Tables& t = Cp932();
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end) {
    const unsigned byte = *p++;
    const unsigned row = t.lead_row[byte];
    if (row == 0) {
      *o++ = t.single[byte];
    } else if (p == end || *p == 0) {
      *o++ = kCp932DefaultChar;
    } else {
      *o++ = t.pairs[row][*p++];
    }
  }
  out.resize(o - out.data());
  return out;
}

}  // namespace morvale
