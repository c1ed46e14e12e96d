// Finding header lines without walking a file line by line: a search over its bytes, many at a
// time, for the '[' that begins a header line. A section near the end of a file of megabytes is
// found at close to the speed of reading the file.
#pragma once

#include <cstddef>
#include <string_view>

#include "ini/search_width.h"

namespace morvale::ini {

// Which headers a search stops at. Any header, or only those whose name may be a given name: the
// byte after their '[' is a blank (the name starts further on), the end of the line or text, or
// the name's first byte in either case; and, for a name of printable ASCII bytes only (as long as
// kMaxEndOffset allows), the byte where such a name would end is ']', a blank or other control
// byte, or there is none. A file holding many sections of names alike ([Unit1], [Unit2], ...)
// thus offers few headers to look into.
class HeaderFilter {
 public:
  // Every header line.
  HeaderFilter() = default;
  // Headers that may be named `name` (a name argument's bytes, trimmed of spaces). A name that
  // starts with a byte outside printable ASCII gives the filter of every header.
  static HeaderFilter ForName(std::string_view name);

  bool any() const { return first_ == 0; }
  // The name's first byte, lower-case when it is a letter; 0 for any().
  char first() const { return first_; }
  // 0x20 when first() is a letter (OR-ing it into an ASCII byte folds its case), else 0.
  char fold() const { return fold_; }
  // How far after the '[' the byte lies that must end the name (its length + 1); 0 when that
  // byte is not looked at.
  size_t end_offset() const { return end_offset_; }

  static constexpr size_t kMaxEndOffset = 64;

 private:
  char first_ = 0;
  char fold_ = 0;
  size_t end_offset_ = 0;
};

// The start of the first header line (a line whose first non-blank byte is '[') at or after `pos`
// that `filter` lets through, or npos. Such a '[' is never a second byte: the byte before it is a
// line break or a blank, or there is none.
// REQUIRES: pos <= text.size(), at the start of a line.
size_t FindHeaderLine(std::string_view text, size_t pos, const HeaderFilter& filter = {},
                      SearchWidth width = SearchWidth::kWidest);

}  // namespace morvale::ini
