#include "platform/posix/ini_scan.h"

#include <cstring>

#include "platform/posix/ini_bytes.h"

namespace morvale::ini {

namespace {

size_t LineBreakAt(std::string_view text, size_t pos) {
  const char* data = text.data();
  const size_t size = text.size();
  while (pos < size && data[pos] != '\r' && data[pos] != '\n') ++pos;
  return pos;
}

}  // namespace

Line ReadLine(std::string_view text, size_t pos) {
  Line line;
  line.begin = pos;
  line.end = LineBreakAt(text, pos);
  line.next = line.end;
  if (line.next < text.size()) {
    line.next +=
        (text[line.next] == '\r' && line.next + 1 < text.size() && text[line.next + 1] == '\n') ? 2
                                                                                                : 1;
  }
  const std::string_view content = text.substr(pos, line.end - pos);
  size_t first = 0;
  while (first < content.size() && IsBlank(content[first])) ++first;
  if (first == content.size()) return line;  // kBlank
  if (content[first] == ';') {
    line.kind = LineKind::kComment;
    return line;
  }
  if (content[first] == '[') {
    // The name runs to the first ']' that is not a second byte, or to the end of the line.
    line.kind = LineKind::kHeader;
    const size_t close = FindChar(content, first + 1, ']');
    const size_t name_end = close == std::string_view::npos ? content.size() : close;
    line.name = TrimBlanks(content.substr(first + 1, name_end - first - 1));
    return line;
  }
  // '=' is never a second byte, so a plain byte search finds the first one.
  const void* eq = std::memchr(content.data() + first, '=', content.size() - first);
  if (eq == nullptr) {
    line.kind = LineKind::kText;
    line.name = TrimBlanks(content.substr(first));
    return line;
  }
  line.kind = LineKind::kKey;
  const size_t eq_pos = static_cast<const char*>(eq) - content.data();
  line.name = TrimBlanks(content.substr(first, eq_pos - first));
  size_t value_begin = eq_pos + 1;
  while (value_begin < content.size() && IsBlank(content[value_begin])) ++value_begin;
  line.value_begin = pos + value_begin;
  line.value = TrimBlanks(content.substr(value_begin));
  return line;
}

std::optional<Section> FindSection(std::string_view text, const IniName& name) {
  std::optional<Section> found;
  size_t pos = 0;
  while (pos < text.size()) {
    const Line line = ReadLine(text, pos);
    pos = line.next;
    if (!found) {
      if (line.kind == LineKind::kHeader && name.Matches(line.name)) {
        found.emplace();
        found->header = line;
        found->body_end = text.size();
      }
      continue;
    }
    if (line.kind == LineKind::kHeader) {
      found->body_end = line.begin;
      break;
    }
    if (line.is_entry()) {
      if (!found->first_entry) found->first_entry = line;
      found->last_entry = line;
    }
  }
  return found;
}

std::optional<Line> FindKey(std::string_view text, const Section& section, const IniName& name) {
  size_t pos = section.header.next;
  while (pos < section.body_end) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::kKey && name.Matches(line.name)) return line;
    pos = line.next;
  }
  return std::nullopt;
}

}  // namespace morvale::ini
