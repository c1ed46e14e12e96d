#include "unicode/upper_case.h"

#include "unicode/upper_case_table.h"

namespace morvale {

char16_t UpperCase(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
  return UpperCaseNonAscii(unit);
}

}  // namespace morvale
