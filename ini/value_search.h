// Following a file's bytes while they are read, to tell when the value a read looks for is known
// from the first bytes alone, so that the rest of the file need not be read.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ini/name.h"

namespace morvale::ini {

// Tells when FindValue(bytes read so far, section, key) is FindValue's answer for any file that
// starts with those bytes: once the section's header and the key's line, or the header that ends
// the section without it, are whole lines of them (their line break read, and for a CR the byte
// after it). A UTF-16LE file is never settled before its end. Each call goes on from where the
// last one stopped and searches only when a line became whole, so following a file costs about
// one search over it, however long its lines.
class ValueSearch {
 public:
  // The arguments (which must outlive the search) as FindValue takes them.
  ValueSearch(std::string_view section, std::string_view key);
  // For the whole first section `section`, as FindSection finds it: settled once its header is a
  // whole line and the next header's '[' has been read.
  static ValueSearch ForSection(std::string_view section);

  // `read`: the file's first bytes, each call's starting with the last call's. True once they
  // settle the answer (and for every later call).
  bool Settled(std::string_view read);
  // `whole`: the whole file, read to its end without settling (not a UTF-16LE file). Searches
  // what the calls before left, so that the answer is known without searching again.
  void Finish(std::string_view whole);
  bool settled() const { return settled_; }
  // Once settled: whether the section is there.
  bool has_section() const { return in_section_; }
  // Once Settled(read) is true: FindValue(read, section, key), without searching again.
  std::optional<std::string_view> Value(std::string_view read) const;
  // Once a ForSection search is settled: where the section's body lies.
  size_t body_begin() const { return body_begin_; }
  size_t body_end() const { return body_end_; }

 private:
  // Goes on from `pos` (a line start); a new line's first non-blank byte is yet to be seen.
  void MoveTo(size_t pos);

  IniName section_;
  IniName key_;
  bool whole_section_ = false;
  bool in_section_ = false;
  bool settled_ = false;
  // Once settled with the key found: where its line's value lies (offsets, as the bytes read may
  // move while the file is read).
  bool found_ = false;
  size_t value_begin_ = 0;
  size_t value_size_ = 0;
  size_t body_begin_ = 0;
  size_t body_end_ = 0;
  size_t pos_ = 0;   // a line start of `read` up to which nothing can change the answer
  size_t seen_ = 0;  // the length of the last call's `read`
  // In the section: whether the line at pos_ has shown a non-blank byte, and how far it is blank.
  bool begun_ = false;
  size_t blank_to_ = 0;
};

}  // namespace morvale::ini
