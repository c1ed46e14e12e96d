#include "ini/value_search.h"

#include <algorithm>
#include <cstring>

#include "ini/bytes.h"
#include "ini/header_search.h"
#include "ini/read.h"
#include "ini/scan.h"
#include "ini/utf16.h"

namespace morvale::ini {

namespace {

constexpr size_t kNone = std::string_view::npos;

// True when more bytes after `read` cannot change `line`: its line break is read, and for a CR
// the byte after it too (a LF there would make CR LF one break).
bool Whole(std::string_view read, const Line& line) {
  return line.end < read.size() && (read[line.end] == '\n' || line.end + 1 < read.size());
}

// The start of the last line of `read` at or after `from` (a line start) whose line break before
// it is settled, as in Whole: where a search may go on once more bytes are read.
size_t LastSettledLineStart(std::string_view read, size_t from) {
  size_t end = read.size();
  while (end > from) {
    const size_t r = read.find_last_of("\r\n", end - 1);
    if (r == kNone || r < from) break;
    if (read[r] == '\n' || r + 1 < read.size()) return r + 1;
    end = r;  // a CR as the last byte: its line may still end in CR LF
  }
  return from;
}

// True when `bytes` hold a CR or a LF: the first LF is mostly a line away, so two byte searches
// are cheap.
bool HasLineBreak(std::string_view bytes) {
  return std::memchr(bytes.data(), '\n', bytes.size()) != nullptr ||
         std::memchr(bytes.data(), '\r', bytes.size()) != nullptr;
}

}  // namespace

ValueSearch::ValueSearch(std::string_view section, std::string_view key)
    : section_(section), key_(key) {}

ValueSearch ValueSearch::ForSection(std::string_view section) {
  ValueSearch search(section, {});
  search.whole_section_ = true;
  return search;
}

bool ValueSearch::Settled(std::string_view read) {
  if (settled_) return true;
  // A UTF-16LE file is converted whole before it is searched; two bytes tell whether it is one.
  if (read.size() < 2 || IsUtf16File(read)) return false;
  // Only a line break, or the byte after a CR, makes a line whole, and in the section the first
  // non-blank byte of a line tells whether it is a header that ends it: without one of them among
  // the bytes new since the last call nothing more is settled, and the line being read (of
  // megabytes, perhaps) is not searched again.
  const size_t seen = std::min(seen_, read.size());
  const bool after_cr = seen > 0 && read[seen - 1] == '\r';
  seen_ = read.size();
  bool begins = false;
  if (in_section_ && !begun_) {
    size_t i = std::max(pos_, blank_to_);
    while (i < read.size() && IsBlank(read[i])) ++i;
    blank_to_ = i;
    begins = begun_ = i < read.size();
  }
  if (!after_cr && !begins && !HasLineBreak(read.substr(seen))) return false;
  const HeaderFilter filter = HeaderFilter::ForName(section_.search_bytes());
  while (!in_section_) {
    const size_t header = FindHeaderLine(read, pos_, filter);
    if (header == kNone) {
      MoveTo(LastSettledLineStart(read, pos_));
      return false;
    }
    const Line line = ReadLine(read, header);
    if (!Whole(read, line)) {
      MoveTo(header);
      return false;
    }
    in_section_ = section_.Matches(line.name);
    MoveTo(line.next);
    body_begin_ = line.next;
  }
  if (whole_section_) {
    // The body ends at the next header of any name: its '[' settles it.
    const size_t next = FindHeaderLine(read, pos_);
    settled_ = next != kNone;
    if (settled_) {
      body_end_ = next;
    } else {
      MoveTo(LastSettledLineStart(read, pos_));
    }
    return settled_;
  }
  size_t stop = kNone;
  const auto line = FindKeyBeforeNextHeader(read, pos_, key_, &stop);
  if (line) {
    settled_ = Whole(read, *line);
    if (settled_) {
      found_ = true;
      value_begin_ = line->value_begin;
      value_size_ = line->value.size();
    }
    if (!settled_) MoveTo(line->begin);
    return settled_;
  }
  // A header's line starts with its '[': the section ends there whatever follows.
  settled_ = stop < read.size();
  if (!settled_) MoveTo(LastSettledLineStart(read, pos_));
  return settled_;
}

void ValueSearch::Finish(std::string_view whole) {
  if (settled_) return;
  const HeaderFilter filter = HeaderFilter::ForName(section_.search_bytes());
  while (!in_section_) {
    const size_t header = FindHeaderLine(whole, pos_, filter);
    if (header == kNone) {
      settled_ = true;  // no such section
      return;
    }
    const Line line = ReadLine(whole, header);
    in_section_ = section_.Matches(line.name);
    pos_ = line.next;
    body_begin_ = line.next;
  }
  settled_ = true;
  if (whole_section_) {
    const size_t next = FindHeaderLine(whole, pos_);
    body_end_ = next == kNone ? whole.size() : next;
    return;
  }
  const auto line = FindKeyBeforeNextHeader(whole, pos_, key_);
  if (line) {
    found_ = true;
    value_begin_ = line->value_begin;
    value_size_ = line->value.size();
  }
}

std::optional<std::string_view> ValueSearch::Value(std::string_view read) const {
  if (!found_ || value_begin_ + value_size_ > read.size()) return std::nullopt;
  return ValueOfKeyLine(read.substr(value_begin_, value_size_));
}

void ValueSearch::MoveTo(size_t pos) {
  if (pos != pos_) begun_ = false;
  pos_ = pos;
}

}  // namespace morvale::ini
