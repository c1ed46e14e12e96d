// Generated benchmark inputs: INI files that look like the system files the tool serves (many
// sections, Shift_JIS values, comments), and mixed Japanese text for the codec. Deterministic: the
// same size always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace morvale::bench {

// The shapes of file the engine is measured on.
enum class Shape {
  kLongSections,  // few long sections: a header every 64 KB, room entries between
  kManySections,  // many small sections: about 7,200 per MB (a room each), dense headers
  kOneSection,    // one section of many keys: the whole file is one body
  // The same three, with the values system files hold that a byte search meets most often: paths
  // and codes that end in the targets' last letters before a line break (C:\DATA\F12345.DAT,
  // R12345.XLSX), words that hold their first letters (UNIT, Unit), Shift_JIS characters whose
  // second bytes are the names' bytes or '[' (スタッフ ends in 0x74 't', サービス in 0x58 'X', ー
  // is 0x81 0x5B), lookalike names (OldTax, ExciseTaxNote, [Unit 2]) and dates.
  kDenseLong,
  kDenseMany,
  kDenseOne,
};

// Whether `shape` is one of the three of a single section (kOneSection, kDenseOne).
bool IsOneSection(Shape shape);

// A short name for benchmark names: "long", "many", "one", "dense-long", "dense-many", "dense-one".
const char* ShapeName(Shape shape);

// Where a read or a write aims: the first key `key` of the first section `section`, which holds
// kOldValue in every generated file.
struct Target {
  const char* section;
  const char* key;
};

// The value every target holds, the other value the writes put in, and a key no section holds.
inline constexpr char kOldValue[] = "1.08";
inline constexpr char kNewValue[] = "1.10";
inline constexpr char kNewKey[] = "ReducedTax";

// The target near the start of a generated file of `shape` (the second entry of its first
// section) and the one near its end (the last entry of its last section, [Unit]).
Target StartTarget(Shape shape);
Target EndTarget(Shape shape);

// An INI file of `shape` and about `size` bytes (it always ends with its whole last section), in
// code page 932 with CRLF line breaks: a comment, then sections of rooms with Japanese names,
// addresses and notes, some sections and values with Japanese names, and both targets. Section
// and key names start with letters that the targets' names also start with, so that a search by
// first letter meets many lookalikes.
std::string MakeIniFile(Shape shape, size_t size);

// `size` bytes (to within one character) of mixed Japanese text in code page 932: kanji of both JIS
// levels, hiragana, katakana, ASCII, full-width letters and digits, punctuation, half-width
// katakana and CRLF line breaks. Every character is one that code page 932 and glibc's iconv both
// convert.
std::string MakeJapaneseText(size_t size);

}  // namespace morvale::bench
