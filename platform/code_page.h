// Conversion between UTF-16 and the system ANSI code page. On Windows that is CP_ACP; on Linux it
// is always code page 932, converted byte for byte as Windows converts it (platform/posix/).
#pragma once

#include <string>
#include <string_view>

namespace morvale {

// Characters the code page cannot hold become Windows' best-fit form or "?".
std::string ToAnsi(std::u16string_view text);
// Undefined or cut double-byte sequences become U+30FB, as Windows decodes them.
std::u16string FromAnsi(std::string_view bytes);

}  // namespace morvale
