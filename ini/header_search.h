// Finding header lines without walking a file line by line: a search over its bytes, many at a
// time, for the '[' that begins a header line, or for the end of the name looked for. A section
// near the end of a file of megabytes is found at close to the speed of reading the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ini/ascii_name.h"
#include "ini/search_width.h"

namespace morvale::ini {

// Which headers a search stops at. Any header, or only those whose name may be a given name:
// - for a name of printable ASCII bytes only, the headers named so: its bytes (ASCII letters in
//   either case) after the '[' and blanks, followed by blanks and then ']', a line break or
//   nothing. The search looks for the name's last byte followed by ']' or a byte up to 0x20, and
//   where a step of the vector loops holds some, for its first byte where the name would begin,
//   then compares the rest in place (a name that holds ']' names no header: a header's name runs
//   to its first ']'), so neither a file of many sections of names alike ([Unit1],
//   [Unit 2], [Tax1], ...) nor values that end in the name's last letter (C:\DATA\F12345.DAT)
//   make it return early or leave its loop;
// - for another name that starts with printable ASCII, the headers whose '[' is followed by a
//   blank or other control byte, by nothing, or by the name's first byte in either case.
class HeaderFilter {
 public:
  // Every header line.
  HeaderFilter() = default;
  // Headers that may be named `name` (a name argument's bytes, trimmed of spaces, which must
  // outlive the filter). A name that starts with a byte outside printable ASCII gives the filter
  // of every header.
  static HeaderFilter ForName(std::string_view name);

  bool any() const { return first_ == 0; }
  // The name's first byte, lower-case when it is a letter; 0 for any().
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

// The start of the first header line (a line whose first non-blank byte is '[') at or after `pos`
// that `filter` lets through, or npos. Such a '[' is never a second byte: the byte before it is a
// line break or a blank, or there is none.
// REQUIRES: pos <= text.size(), at the start of a line.
size_t FindHeaderLine(std::string_view text, size_t pos, const HeaderFilter& filter = {},
                      SearchWidth width = SearchWidth::kWidest);

}  // namespace morvale::ini
