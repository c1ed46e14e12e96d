// Byte-level facts about INI text in code page 932: which bytes are blanks, which begin a
// double-byte character, and trimming and cutting that never split one.
#pragma once

#include <cstddef>
#include <string_view>

#include "cp932/codec.h"

namespace morvale::ini {

// Space, tab and vertical tab: the blanks that Windows trims around names and values.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

inline bool IsLeadByte(char c) { return IsCp932LeadByte(static_cast<unsigned char>(c)); }

// Blanks, '=', ';', quotes, CR and LF are never trail bytes.
inline bool IsTrailByte(char c) { return IsCp932TrailByte(static_cast<unsigned char>(c)); }

// Bytes taken by the character that starts at `pos` (2 for a lead byte with a valid trail byte).
// REQUIRES: pos < text.size() and pos starts a character.
inline size_t CharSize(std::string_view text, size_t pos) {
  return IsLeadByte(text[pos]) && pos + 1 < text.size() && IsTrailByte(text[pos + 1]) ? 2 : 1;
}

// Blanks removed at both ends. Blanks are never second bytes, so this cannot split a character.
std::string_view TrimBlanks(std::string_view text);
// Spaces (0x20 only) removed at both ends: how name arguments are trimmed.
std::string_view TrimSpaces(std::string_view text);
// Spaces removed at the end only: how a default text is trimmed.
std::string_view TrimTrailingSpaces(std::string_view text);

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
size_t CutWithoutSplitting(std::string_view text, size_t limit);

// The position of the first `c` at or after `pos` that is not a second byte, or npos.
size_t FindChar(std::string_view text, size_t pos, char c);

}  // namespace morvale::ini
