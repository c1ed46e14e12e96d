// The number at the start of a text, read as the run time's Val reads it. cPrivateProfile reads
// its integer default so, then rounds it with RoundToInteger (runtime/integer_rounding.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace morvale {

// Val: the number that `text` begins with. Spaces, tabs and line feeds are skipped wherever they
// stand ("1 2" is 12). A decimal number is an optional sign, digits with at most one period among
// them (only the period, whatever the locale) and an optional exponent: E, e, D or d, an optional
// sign and digits; an exponent marker without digits is not part of the number. "&H" or "&O"
// (either case) starts a hexadecimal or octal number; one of up to 16 bits is taken as a signed
// 16-bit value ("&HFFFF" is -1), one of up to 32 bits as a signed 32-bit value. Reading stops at
// the first character that cannot continue the number; a text that does not begin with one gives
// 0. A decimal number beyond the range of a double, or a radix number of more than 32 bits,
// raises RuntimeError 6 (overflow).
double Val(std::u16string_view text);

}  // namespace morvale
