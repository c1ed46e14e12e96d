// Finding a key line without walking a section line by line: a search over its bytes, many at a
// time, for the first byte of a line that may begin the key, or a header line (which ends the
// section). A key near the end of a section of megabytes is found at close to the speed of reading
// the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ini/search_width.h"

namespace morvale::ini {

// Which key lines a search stops at: those whose first non-blank byte is the key name's first
// byte in either case and, for a name of printable ASCII bytes only (as long as kMaxEndOffset
// allows), that start with the name's bytes in either case followed by '=', a blank or other
// control byte, or nothing. The vector loops look at the name's first and last bytes and the one
// after it; the bytes between are compared only where those fit.
class KeyFilter {
 public:
  // The filter for key `name` (a name argument's bytes, trimmed of spaces, which must outlive the
  // filter); nullopt when the name
  // is empty or starts with a byte outside printable ASCII (a byte of code page 932 outside ASCII
  // may fold into another), for which only a walk line by line will do.
  static std::optional<KeyFilter> ForName(std::string_view name);

  // The name's first byte, lower-case when it is a letter.
  char first() const { return first_; }
  // 0x20 when first() is a letter (OR-ing it into an ASCII byte folds its case), else 0.
  char fold() const { return fold_; }
  // How far from the name's first byte the byte lies that must end it (its length); 0 when that
  // byte is not looked at.
  size_t end_offset() const { return end_offset_; }
  // The name's last byte and its fold when end_offset() is set, else first() and fold().
  char last() const { return last_; }
  char last_fold() const { return last_fold_; }
  // The name's bytes when end_offset() is set, else empty. Points into the argument given.
  std::string_view ascii_name() const { return ascii_name_; }

  static constexpr size_t kMaxEndOffset = 64;

 private:
  char first_ = 0;
  char fold_ = 0;
  size_t end_offset_ = 0;
  char last_ = 0;
  char last_fold_ = 0;
  std::string_view ascii_name_;
};

// The start of the first line at or after `pos` that is a header line or a key line `filter` lets
// through (its first non-blank byte tells which), or npos. Lines that begin with blanks count by
// their first non-blank byte, as the scan reads them.
// REQUIRES: pos <= text.size(), at the start of a line.
size_t FindKeyOrHeaderLine(std::string_view text, size_t pos, const KeyFilter& filter,
                           SearchWidth width = SearchWidth::kWidest);

}  // namespace morvale::ini
