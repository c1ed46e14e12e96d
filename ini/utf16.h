// INI files that start with FF FE hold UTF-16LE text. Windows reads them as if they held code page
// 932 and writes into them in UTF-16LE: the pure layer works on a code page 932 view of the file
// (Utf16Names in ini/utf16_names.h makes it, and keeps the units behind it), and these functions
// tell such a file and carry an edit of that view back into the UTF-16LE bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ini/edit.h"

namespace morvale::ini {

// True when the file bytes start with the UTF-16LE byte-order mark FF FE.
bool IsUtf16File(std::string_view file_bytes);

// The file bytes with `edit` (made on `ansi`, the file's view: Utf16Names::view()) applied:
// unchanged lines keep their UTF-16LE bytes, and so does the start of a rewritten line up to where
// it changes (a key's spelling before its new value); new bytes are converted from code page 932.
// nullopt when a splice point cannot be placed in the file (it is not a line start of both texts).
std::optional<std::string> ApplyToUtf16File(std::string_view file_bytes, std::string_view ansi,
                                            const Edit& edit);

}  // namespace morvale::ini
