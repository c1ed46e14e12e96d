#include "runtime/text_compare.h"

#include <string_view>

namespace morvale {

bool UnitsEqual(char16_t a, char16_t b, CompareMode mode) {
  if (a == b) return true;
  return mode == CompareMode::kText && UpperCase(a) == UpperCase(b);
}

bool TextEqual(std::u16string_view a, std::u16string_view b, CompareMode mode) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!UnitsEqual(a[i], b[i], mode)) return false;
  }
  return true;
}

size_t FindFirst(std::u16string_view haystack, std::u16string_view needle, CompareMode mode) {
  if (needle.size() > haystack.size()) return std::u16string_view::npos;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (TextEqual(haystack.substr(i, needle.size()), needle, mode)) return i;
  }
  return std::u16string_view::npos;
}

size_t FindLast(std::u16string_view haystack, std::u16string_view needle, CompareMode mode) {
  if (needle.size() > haystack.size()) return std::u16string_view::npos;
  for (size_t i = haystack.size() - needle.size() + 1; i-- > 0;) {
    if (TextEqual(haystack.substr(i, needle.size()), needle, mode)) return i;
  }
  return std::u16string_view::npos;
}

}  // namespace morvale
