#include "ini/scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "ini/bytes.h"
#include "ini/header_search.h"
#include "ini/key_search.h"

namespace morvale::ini {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Flags the bytes of `word` that are zero; the lowest flag is always a true one.
inline uint64_t ZeroBytes(uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// The first CR or LF at or after `pos`, or the end of the text; eight bytes at a time.
size_t LineBreakAt(std::string_view text, size_t pos) {
  const char* data = text.data();
  const size_t size = text.size();
  while (pos + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, data + pos, 8);
    const uint64_t hits = ZeroBytes(word ^ (kOnes * '\r')) | ZeroBytes(word ^ (kOnes * '\n'));
    if (hits != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return pos + static_cast<size_t>(std::countr_zero(hits)) / 8;
      } else {
        break;
      }
    }
    pos += 8;
  }
  while (pos < size && data[pos] != '\r' && data[pos] != '\n') ++pos;
  return pos;
}

// True when the line's bytes from its first non-blank one on are NULs and blanks only.
bool OnlyNulsAndBlanks(std::string_view text, const LineSpan& span) {
  for (size_t i = span.first; i < span.end; ++i) {
    if (text[i] != '\0' && !IsBlank(text[i])) return false;
  }
  return true;
}

}  // namespace

LineSpan ScanLine(std::string_view text, size_t pos) {
  LineSpan span;
  span.begin = pos;
  span.end = LineBreakAt(text, pos);
  span.next = span.end;
  if (span.next < text.size()) {
    const bool crlf =
        text[span.next] == '\r' && span.next + 1 < text.size() && text[span.next + 1] == '\n';
    span.next += crlf ? 2 : 1;
  }
  span.first = pos;
  while (span.first < span.end && IsBlank(text[span.first])) ++span.first;
  // A line of NUL bytes (and blanks), such as the C string
  // terminator that many writers append to a file, is an empty line, never an entry.
  if (span.first < span.end && text[span.first] == '\0' && OnlyNulsAndBlanks(text, span)) {
    span.first = span.end;
  }
  return span;
}

Line ClassifyLine(std::string_view text, const LineSpan& span) {
  Line line;
  line.begin = span.begin;
  line.end = span.end;
  line.next = span.next;
  if (span.is_blank()) return line;  // kBlank
  const size_t first = span.first;
  if (text[first] == ';') {
    line.kind = LineKind::kComment;
    return line;
  }
  if (text[first] == '[') {
    // The name runs to the first ']' that is not a second byte, or to the end of the line.
    line.kind = LineKind::kHeader;
    const std::string_view content = text.substr(0, span.end);
    const size_t close = FindChar(content, first + 1, ']');
    const size_t name_end = close == std::string_view::npos ? span.end : close;
    line.name = TrimBlanks(content.substr(first + 1, name_end - first - 1));
    return line;
  }
  // '=' is never a second byte, so a plain byte search finds the first one.
  const void* eq = std::memchr(text.data() + first, '=', span.end - first);
  if (eq == nullptr) {
    line.kind = LineKind::kText;
    line.name = TrimBlanks(text.substr(first, span.end - first));
    return line;
  }
  line.kind = LineKind::kKey;
  const size_t eq_pos = static_cast<const char*>(eq) - text.data();
  line.name = TrimBlanks(text.substr(first, eq_pos - first));
  size_t value_begin = eq_pos + 1;
  while (value_begin < span.end && IsBlank(text[value_begin])) ++value_begin;
  line.value_begin = value_begin;
  line.value = TrimBlanks(text.substr(value_begin, span.end - value_begin));
  return line;
}

Line ReadLine(std::string_view text, size_t pos) { return ClassifyLine(text, ScanLine(text, pos)); }

std::optional<Line> FindSectionHeader(std::string_view text, const IniName& name) {
  // Only headers are looked into, and only those whose name may match: a byte search finds them.
  const HeaderFilter filter = HeaderFilter::ForName(name.search_bytes());
  for (size_t pos = FindHeaderLine(text, 0, filter); pos != std::string_view::npos;) {
    const Line header = ReadLine(text, pos);
    if (name.Matches(header.name)) return header;
    pos = FindHeaderLine(text, header.next, filter);
  }
  return std::nullopt;
}

std::optional<Section> FindSection(std::string_view text, const IniName& name) {
  const std::optional<Line> header = FindSectionHeader(text, name);
  if (!header) return std::nullopt;
  // The body runs to the next header of any name.
  const size_t next_header = FindHeaderLine(text, header->next);
  return Section{*header, next_header == std::string_view::npos ? text.size() : next_header};
}

std::optional<Line> FirstEntry(std::string_view text, const Section& section) {
  for (size_t pos = section.header.next; pos < section.body_end;) {
    const LineSpan span = ScanLine(text, pos);
    if (IsEntry(text, span)) return ClassifyLine(text, span);
    pos = span.next;
  }
  return std::nullopt;
}

// The start of the line that ends right before `q`, a line start or the end of the text after
// `start` (itself a line start): the lines ForEachSpan meets from `start`, taken from the back. A
// CR LF pair is always one line break, as the forward scan reads it.
size_t PreviousLineStart(std::string_view text, size_t start, size_t q) {
  size_t content_end = q;
  if (q < text.size() || IsLineBreak(text[q - 1])) {
    content_end = q - 1;
    if (text[content_end] == '\n' && content_end > start && text[content_end - 1] == '\r') {
      --content_end;
    }
  }
  size_t begin = content_end;
  while (begin > start && !IsLineBreak(text[begin - 1])) --begin;
  return begin;
}

std::optional<Line> LastEntry(std::string_view text, const Section& section) {
  // From the back: the last entry is mostly the last line or close to it, and a section may hold
  // megabytes before it.
  for (size_t q = section.body_end; q > section.header.next;) {
    const size_t begin = PreviousLineStart(text, section.header.next, q);
    const LineSpan span = ScanLine(text, begin);
    if (IsEntry(text, span)) return ClassifyLine(text, span);
    q = begin;
  }
  return std::nullopt;
}

std::optional<Line> FindKeyBeforeNextHeader(std::string_view text, size_t pos, const IniName& name,
                                            size_t* stop) {
  const std::optional<KeyFilter> filter = KeyFilter::ForName(name.search_bytes());
  const auto stopped = [stop](size_t at) -> std::optional<Line> {
    if (stop != nullptr) *stop = at;
    return std::nullopt;
  };
  while (pos < text.size()) {
    LineSpan span;
    if (filter) {
      pos = FindKeyOrHeaderLine(text, pos, *filter);
      if (pos == std::string_view::npos) break;
      span = ScanLine(text, pos);
    } else {
      // A name the byte search cannot look for: every line is looked at.
      span = ScanLine(text, pos);
      if (!IsEntry(text, span) && !IsHeader(text, span)) {
        pos = span.next;
        continue;
      }
    }
    if (IsHeader(text, span)) return stopped(span.begin);
    const Line line = ClassifyLine(text, span);
    if (line.kind == LineKind::kKey && name.Matches(line.name)) return line;
    pos = span.next;
  }
  return stopped(text.size());
}

}  // namespace morvale::ini
