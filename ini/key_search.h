// Finding a key line without walking a section line by line: a search over its bytes, many at a
// time, for where a line that may hold the key ends its name, or for a header line (which ends
// the section). A key near the end of a section of megabytes is found at close to the speed of
// reading the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ini/ascii_name.h"
#include "ini/search_width.h"

namespace morvale::ini {

// Which key lines a search stops at:
// - for a name of printable ASCII bytes only, those whose first non-blank bytes are the name's
//   (ASCII letters in either case) followed by '=', a blank or other control byte, or nothing.
//   The search looks for the name's last byte followed by such a byte, then compares the rest
//   backwards;
// - for another name that starts with printable ASCII, those whose first non-blank byte is the
//   name's first byte in either case.
class KeyFilter {
 public:
  // The filter for key `name` (a name argument's bytes, trimmed of spaces, which must outlive the
  // filter); nullopt when the name is empty or starts with a byte outside printable ASCII (a byte
  // of code page 932 outside ASCII may fold into another), for which only a walk line by line
  // will do.
  static std::optional<KeyFilter> ForName(std::string_view name);

  // The name's first byte, lower-case when it is a letter.
  char first() const { return first_; }
  // 0x20 when first() is a letter (OR-ing it into an ASCII byte folds its case), else 0.
  char fold() const { return fold_; }
  // The name, when all its bytes are printable ASCII.
  const std::optional<AsciiName>& ascii() const { return ascii_; }

 private:
  char first_ = 0;
  char fold_ = 0;
  std::optional<AsciiName> ascii_;
};

// The start of the first line at or after `pos` that is a header line or a key line `filter` lets
// through (its first non-blank byte tells which), or npos. Lines that begin with blanks count by
// their first non-blank byte, as the scan reads them.
// REQUIRES: pos <= text.size(), at the start of a line.
size_t FindKeyOrHeaderLine(std::string_view text, size_t pos, const KeyFilter& filter,
                           SearchWidth width = SearchWidth::kWidest);

}  // namespace morvale::ini
