// ToAnsi / FromAnsi on Linux: code page 932, converted as Windows' WideCharToMultiByte and
// MultiByteToWideChar convert it, over the flat tables of cp932_codec.h.
#include "cp932/codec.h"
#include "platform/code_page.h"

namespace morvale {

std::string ToAnsi(std::u16string_view text) {
  const auto& encode = Cp932().encode;
  std::string out(text.size() * 2, '\0');
  char* o = out.data();
  // No branch on the text: each step writes two bytes and advances by the code's length.
  for (const char16_t unit : text) {
    const unsigned code = encode[unit];
    const bool double_byte = code > 0xFF;
    o[0] = static_cast<char>(double_byte ? code >> 8 : code);
    o[1] = static_cast<char>(code);
    o += 1 + double_byte;
  }
  out.resize(o - out.data());
  return out;
}

// Bad double bytes decode to the default character, as in Windows: a lead byte with an undefined
// or invalid trail byte is one default character for both bytes, except that a NUL trail byte is
// left to decode on its own (decode[row][0] is the default character, and the step is one byte);
// a lead byte at the very end is one default character.
std::u16string FromAnsi(std::string_view bytes) {
  const Cp932Tables& t = Cp932();
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (end - p >= 2) {
    const unsigned row = t.lead_row[p[0]];
    if (row == 0) {
      *o++ = t.decode[0][*p++];
      continue;
    }
    const unsigned trail = p[1];
    *o++ = t.decode[row][trail];
    p += trail != 0 ? 2 : 1;
  }
  if (p != end) *o++ = t.lead_row[*p] != 0 ? kCp932DefaultChar : t.decode[0][*p];
  out.resize(o - out.data());
  return out;
}

}  // namespace morvale
