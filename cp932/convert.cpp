#include "cp932/convert.h"

#include "cp932/codec.h"

namespace morvale {

std::string EncodeCp932(std::u16string_view text) {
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

// decode[row][0] is the default character and its step one byte, so a NUL trail byte decodes on
// its own.
std::u16string DecodeCp932(std::string_view bytes) {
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
