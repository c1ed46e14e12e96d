// Conversions between UTF-16 (the program's text) and UTF-8 (what GTK, POSIX file names and the
// terminal speak). Unpaired surrogates become U+FFFD; invalid UTF-8 bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace morvale {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace morvale
