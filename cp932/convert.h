// Whole texts between UTF-16 and code page 932, converted as Windows' WideCharToMultiByte and
// MultiByteToWideChar convert them, over the flat tables of cp932/codec.h.
#pragma once

#include <string>
#include <string_view>

namespace morvale {

// Characters that code page 932 cannot hold become Windows' best-fit form or "?" (one a code unit,
// so a surrogate pair gives "??").
std::string EncodeCp932(std::u16string_view text);

// A lead byte with an undefined or invalid trail byte decodes to one default character
// (kCp932DefaultChar) for both bytes, except that a NUL trail byte is left to decode on its own; a
// lead byte at the very end is one default character.
std::u16string DecodeCp932(std::string_view bytes);

}  // namespace morvale
