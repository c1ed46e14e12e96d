// The two string comparisons of the program. Exact compares code unit for code unit; text compares
// without regard to case, each UTF-16 code unit taken through the Unicode simple uppercase mapping
// (so full-width Latin, Greek and Cyrillic letters match their other case too).
#pragma once

#include <cstddef>
#include <string_view>

#include "unicode/upper_case.h"

namespace morvale {

enum class CompareMode { kExact, kText };

bool UnitsEqual(char16_t a, char16_t b, CompareMode mode);
bool TextEqual(std::u16string_view a, std::u16string_view b, CompareMode mode);

// Position (0-based) of the first occurrence of `needle` in `haystack`, or npos. An empty needle
// matches at 0 of any haystack, the empty one included.
size_t FindFirst(std::u16string_view haystack, std::u16string_view needle, CompareMode mode);
// Position of the last occurrence of `needle`, or npos.
size_t FindLast(std::u16string_view haystack, std::u16string_view needle, CompareMode mode);

}  // namespace morvale
