// One linear pass over INI text: each line classified as Windows reads it, and the first section
// and the first key of a name found. Nothing is copied; every result points into the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/posix/ini_name.h"

namespace morvale::ini {

enum class LineKind {
  kBlank,    // nothing but blanks
  kComment,  // first non-blank character is ';'
  kHeader,   // first non-blank character is '['
  kKey,      // holds '=': key before the first '=', value after it
  kText,     // anything else: an entry without '='
};

struct Line {
  size_t begin = 0;  // first byte of the line
  size_t end = 0;    // end of its content: where the line break starts
  size_t next = 0;   // first byte after the line break (end of text on the last line)
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // header: section name; key: key name; text: the line; all trimmed
  std::string_view value;  // key: the value, trimmed of blanks, quotes kept
  size_t value_begin = 0;  // key: where the value starts (after '=' and blanks)

  bool is_entry() const { return kind == LineKind::kKey || kind == LineKind::kText; }
  bool has_break() const { return next > end; }
};

// Reads the line that starts at `pos`. Lines end in CRLF, a lone CR or a lone LF.
// REQUIRES: pos < text.size(), at the start of a line.
Line ReadLine(std::string_view text, size_t pos);

// The first section of a name. Its body runs from the line after the header to the next header.
struct Section {
  Line header;
  size_t body_end = 0;              // start of the next header line, or end of text
  std::optional<Line> first_entry;  // first key or text line of the body
  std::optional<Line> last_entry;   // last key or text line of the body
};

// The first section whose header names `name`; nullopt when there is none. Lines before the first
// header belong to no section.
std::optional<Section> FindSection(std::string_view text, const IniName& name);

// The first key line of `section` whose key is `name`; nullopt when there is none.
std::optional<Line> FindKey(std::string_view text, const Section& section, const IniName& name);

// Calls fn(line) for every line from `pos` up to `end`.
template <typename Fn>
void ForEachLine(std::string_view text, size_t pos, size_t end, Fn&& fn) {
  while (pos < end) {
    const Line line = ReadLine(text, pos);
    fn(line);
    pos = line.next;
  }
}

}  // namespace morvale::ini
