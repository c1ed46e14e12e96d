#include "app/system_file_name.h"

#include "runtime/text_compare.h"

namespace morvale {

namespace {

// `units` at `pos` of `name`, compared through the simple uppercase mapping; `upper` is upper case.
bool UpperEquals(std::u16string_view name, size_t pos, std::u16string_view upper) {
  for (size_t i = 0; i < upper.size(); ++i) {
    if (UpperCase(name[pos + i]) != upper[i]) return false;
  }
  return true;
}

bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

bool IsSystemFileName(std::u16string_view name) {
  constexpr std::u16string_view kStem = u"SYSDAT";
  constexpr std::u16string_view kExtension = u".INI";
  if (name.size() < kStem.size() + kExtension.size()) return false;
  const size_t extension = name.size() - kExtension.size();
  if (!UpperEquals(name, extension, kExtension)) return false;
  // \d{0,2}: the digits run back from the extension; "sysdat" must stand right before zero, one or
  // two of them.
  for (size_t digits = 0; digits <= 2 && extension >= digits + kStem.size(); ++digits) {
    if (digits > 0 && !IsAsciiDigit(name[extension - digits])) return false;
    if (UpperEquals(name, extension - digits - kStem.size(), kStem)) return true;
  }
  return false;
}

}  // namespace morvale
