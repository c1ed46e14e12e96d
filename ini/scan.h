// One linear pass over INI text: each line classified as Windows reads it, and the first section
// and the first key of a name found. Nothing is copied; every result points into the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ini/name.h"

namespace morvale::ini {

enum class LineKind {
  kBlank,    // nothing but blanks, or NUL bytes and blanks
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

// Where a line lies, found without looking into it beyond its first non-blank byte: enough to
// tell headers, comments and blank lines from entries while skipping through a file.
struct LineSpan {
  size_t begin = 0;
  size_t end = 0;
  size_t next = 0;
  size_t first = 0;  // the first non-blank byte, or `end` for a blank line (NULs count as blank)

  bool is_blank() const { return first == end; }
};

// Finds the line that starts at `pos`. Lines end in CRLF, a lone CR or a lone LF.
// REQUIRES: pos < text.size(), at the start of a line.
LineSpan ScanLine(std::string_view text, size_t pos);
inline bool IsHeader(std::string_view text, const LineSpan& span) {
  return !span.is_blank() && text[span.first] == '[';
}
// True for a key line or a line without '=': neither blank, a comment nor a header.
inline bool IsEntry(std::string_view text, const LineSpan& span) {
  return !span.is_blank() && text[span.first] != ';' && text[span.first] != '[';
}

// The line of `span` classified, with its name and value.
Line ClassifyLine(std::string_view text, const LineSpan& span);
// ClassifyLine(text, ScanLine(text, pos)).
Line ReadLine(std::string_view text, size_t pos);

// The first section of a name. Its body runs from the line after the header to the next header.
struct Section {
  Line header;
  size_t body_end = 0;  // start of the next header line, or end of text
};

// The header line of the first section named `name`; nullopt when there is none. Lines before
// the first header belong to no section.
std::optional<Line> FindSectionHeader(std::string_view text, const IniName& name);

// The first section whose header names `name`; nullopt when there is none.
std::optional<Section> FindSection(std::string_view text, const IniName& name);

// The first and the last entry (key or text line) of the section's body; nullopt when it has none.
std::optional<Line> FirstEntry(std::string_view text, const Section& section);
std::optional<Line> LastEntry(std::string_view text, const Section& section);

// The first key line whose key is `name` among the lines from `pos` up to the next header line (or
// the end of the text); nullopt when there is none. A search over the bytes finds the lines that
// may hold it, without a walk line by line (see KeyFilter). REQUIRES: pos at the start of a line.
// When it is not found and `stop` is not null, *stop is where the search ended: the start of the
// next header line, or the end of the text (the end of the section's body when pos is its start).
std::optional<Line> FindKeyBeforeNextHeader(std::string_view text, size_t pos, const IniName& name,
                                            size_t* stop = nullptr);

// The first key line of `section` whose key is `name`; nullopt when there is none.
inline std::optional<Line> FindKey(std::string_view text, const Section& section,
                                   const IniName& name) {
  // The section's body ends at the next header line: where the search ends by itself.
  return FindKeyBeforeNextHeader(text, section.header.next, name);
}

// Calls fn(span) for every line from `pos` up to `end`.
template <typename Fn>
void ForEachSpan(std::string_view text, size_t pos, size_t end, Fn&& fn) {
  while (pos < end) {
    const LineSpan span = ScanLine(text, pos);
    fn(span);
    pos = span.next;
  }
}

// Calls fn(line) for every entry (key or text line) from `pos` up to `end`, classified.
template <typename Fn>
void ForEachEntry(std::string_view text, size_t pos, size_t end, Fn&& fn) {
  ForEachSpan(text, pos, end, [&](const LineSpan& span) {
    if (IsEntry(text, span)) fn(ClassifyLine(text, span));
  });
}

}  // namespace morvale::ini
