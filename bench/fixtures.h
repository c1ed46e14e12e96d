// Generated benchmark inputs: INI files that look like the system files the tool serves (many
// sections, Shift_JIS values, comments), and mixed Japanese text for the codec. Deterministic: the
// same size always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace morvale::bench {

// The section near the start of every generated INI file (its key kKey is its second entry) and the
// one at its very end (kKey is its last entry). kNewKey is in neither.
inline constexpr char kHeadSection[] = "Head";
inline constexpr char kTailSection[] = "Tail";
inline constexpr char kKey[] = "ExciseTax";
inline constexpr char kOldValue[] = "1.08";
inline constexpr char kNewValue[] = "1.10";
inline constexpr char kNewKey[] = "ReducedTax";

// An INI file of about `size` bytes (never less than 1 KB of content is cut: the file ends with its
// whole kTailSection), in code page 932 with CRLF line breaks: a comment, kHeadSection, the room
// sections of a sample system file (testing::AppendSampleRooms), kTailSection.
// kKey holds kOldValue in both target sections.
std::string MakeIniFile(size_t size);

// `size` bytes (to within one character) of mixed Japanese text in code page 932: kanji of both JIS
// levels, hiragana, katakana, ASCII, full-width letters and digits, punctuation, half-width
// katakana and CRLF line breaks. Every character is one that code page 932 and glibc's iconv both
// convert.
std::string MakeJapaneseText(size_t size);

}  // namespace morvale::bench
