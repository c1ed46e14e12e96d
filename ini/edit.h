// The pure writes of the private-profile functions: INI text (code page 932 bytes) in, the splices
// that turn it into what Windows' WritePrivateProfile*A functions leave. Every byte that a splice
// does not cover stays as it was: other lines, their line breaks, NUL bytes, text before the first
// section. Splice points always fall on line starts or at the end of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::ini {

class Utf16Names;

// `names`, in the edits below: for the view of a UTF-16LE file, the units behind it (see
// ini/utf16_names.h), whose names are then compared in UTF-16; null for other text.

// Replaces text[begin, end) with `bytes`.
struct Splice {
  size_t begin = 0;
  size_t end = 0;
  std::string bytes;
};

// Sorted by position, never overlapping. Empty when the write changes nothing.
using Edit = std::vector<Splice>;

// WritePrivateProfileStringA with a value. An existing key keeps the file's spelling of its name
// and everything before its value; the value is replaced and the line then ends in CRLF. A new key
// goes right after the last entry of its section (so comments and blank lines that close the
// section stay below it), or right after the header when there is none. A new section is appended
// at the end, after a CRLF when the text does not end in a line break. Names are trimmed of spaces;
// the value is written as given.
Edit SetValue(std::string_view text, std::string_view section, std::string_view key,
              std::string_view value, const Utf16Names* names = nullptr);

// WritePrivateProfileStringA with a null value: the first key line of that name goes, line break
// included. The header stays. Nothing when there is no such key.
Edit DeleteKey(std::string_view text, std::string_view section, std::string_view key,
               const Utf16Names* names = nullptr);

// WritePrivateProfileStringA with a null key: the header of the first section of that name and its
// entries (key lines and lines without '=') go; comment and blank lines stay.
Edit DeleteSection(std::string_view text, std::string_view section,
                   const Utf16Names* names = nullptr);

// WritePrivateProfileSectionA: the entries of the first section of that name are replaced by
// `entries`, each followed by CRLF, in their order, where its first entry stood (right after the
// header when it had none); comment and blank lines stay. A missing section is appended as by
// SetValue, header first.
Edit ReplaceSection(std::string_view text, std::string_view section,
                    const std::vector<std::string_view>& entries,
                    const Utf16Names* names = nullptr);

// The text with the edit applied, as the pieces that make it up, in order: the spans of `text`
// that no splice covers and the splices' bytes, empty ones left out. They point into `text` and
// `edit`, which must outlive them: a write can send them to a file as they are, without a second
// copy of the whole text.
std::vector<std::string_view> ApplyAsPieces(std::string_view text, const Edit& edit);

// The bytes `pieces` hold, one after the other.
size_t PiecesSize(const std::vector<std::string_view>& pieces);

// True when `pieces` joined hold exactly `bytes`.
bool PiecesHold(const std::vector<std::string_view>& pieces, std::string_view bytes);

// The text with the edit applied: the pieces above joined.
std::string Apply(std::string_view text, const Edit& edit);

// True when every splice puts back the bytes it covers (so Apply would return the text itself).
bool LeavesTextAsItIs(std::string_view text, const Edit& edit);

}  // namespace morvale::ini
