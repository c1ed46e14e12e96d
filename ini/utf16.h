// INI files that start with FF FE hold UTF-16LE text. Windows reads them as if they held code page
// 932 and writes into them in UTF-16LE; these functions give the code page 932 view that the pure
// layer works on and carry an edit of that view back into the UTF-16LE bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ini/edit.h"

namespace morvale::ini {

// True when the file bytes start with the UTF-16LE byte-order mark FF FE.
bool IsUtf16File(std::string_view file_bytes);

// The text after the byte-order mark, converted to code page 932. An odd last byte is ignored.
// The units behind it are kept for comparing names (see Utf16NamesOf in ini/utf16_names.h).
// REQUIRES: IsUtf16File(file_bytes).
std::string Utf16FileToAnsi(std::string_view file_bytes);

// The file bytes with `edit` (made on `ansi`, the view Utf16FileToAnsi gave) applied: unchanged
// lines keep their UTF-16LE bytes, and so does the start of a rewritten line up to where it
// changes (a key's spelling before its new value); new bytes are converted from code page 932.
// nullopt when a splice point cannot be placed in the file (it is not a line start of both texts).
std::optional<std::string> ApplyToUtf16File(std::string_view file_bytes, std::string_view ansi,
                                            const Edit& edit);

}  // namespace morvale::ini
