// INI files that start with FF FE hold UTF-16LE text. Windows reads them as if they held code page
// 932 and writes into them in UTF-16LE: the pure layer works on a code page 932 view of the file
// (Utf16Names in ini/utf16_names.h makes it, and keeps the units behind it), and these functions
// tell such a file and carry an edit of that view back into the UTF-16LE bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/edit.h"

namespace morvale::ini {

// True when the file bytes start with the UTF-16LE byte-order mark FF FE.
bool IsUtf16File(std::string_view file_bytes);

// Where a splice of an edit goes in a UTF-16LE file's bytes: it replaces [begin, end), keeping the
// first `kept` bytes of its new code page 932 text as the units the file holds before `begin`.
struct Utf16Splice {
  size_t begin = 0;
  size_t end = 0;
  size_t kept = 0;
};

// The file bytes with `edit` (made on `ansi`, the file's view: Utf16Names::view()) applied:
// unchanged lines keep their UTF-16LE bytes, and so does the start of a rewritten line up to where
// it changes (a key's spelling before its new value); new bytes are converted from code page 932.
// nullopt when a splice point cannot be placed in the file (it is not a line start of both texts).
std::optional<std::string> ApplyToUtf16File(std::string_view file_bytes, std::string_view ansi,
                                            const Edit& edit);

// ApplyToUtf16File in two steps, so that the view can be freed between them: where each splice
// goes (the step that needs the view; nullopt as above), then the new bytes.
std::optional<std::vector<Utf16Splice>> PlaceInUtf16File(std::string_view file_bytes,
                                                         std::string_view ansi, const Edit& edit);
// REQUIRES: `placed` is what PlaceInUtf16File gave for the same file bytes and edit.
std::string ApplyPlacedToUtf16File(std::string_view file_bytes, const Edit& edit,
                                   const std::vector<Utf16Splice>& placed);

}  // namespace morvale::ini
