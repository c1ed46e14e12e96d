#include "ini/edit.h"

#include "ini/bytes.h"
#include "ini/name.h"
#include "ini/scan.h"

namespace morvale::ini {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// An edit of one splice, moved in: `return {splice};` would copy it out of its initializer list,
// holding a long value or section twice.
Edit OneSplice(Splice splice) {
  Edit edit;
  edit.push_back(std::move(splice));
  return edit;
}

std::string EntryLine(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key).append("=").append(value).append(kCrLf);
  return line;
}

// A new section goes at the end, as Windows puts it (IniEditTest.NewSectionAppendedAtTheEnd): after
// a CRLF when the text does not end in a line break; no blank line is added.
Splice AppendSection(std::string_view text, std::string_view section, std::string_view body) {
  Splice splice{text.size(), text.size(), {}};
  if (!text.empty() && !IsLineBreak(text.back())) splice.bytes.append(kCrLf);
  splice.bytes.append("[").append(section).append("]").append(kCrLf).append(body);
  return splice;
}

// Inserts `bytes` as new lines right after `line`, giving the line a break first when it has none
// (it is then the last line of the text).
Splice InsertAfter(const Line& line, std::string bytes) {
  if (line.has_break()) return Splice{line.next, line.next, std::move(bytes)};
  return Splice{line.end, line.end, std::string(kCrLf) + bytes};
}

// Removes a whole line, [begin, next); a removal right after the previous splice extends it.
void RemoveLine(Edit& edit, size_t begin, size_t next) {
  if (!edit.empty() && edit.back().end == begin) {
    edit.back().end = next;
    return;
  }
  edit.push_back(Splice{begin, next, {}});
}

}  // namespace

Edit SetValue(std::string_view text, std::string_view section, std::string_view key,
              std::string_view value, const Utf16Names* names) {
  const IniName section_name(section, text, names);
  const IniName key_name(key, text, names);
  const auto header = FindSectionHeader(text, section_name);
  if (!header)
    return OneSplice(AppendSection(text, section_name.bytes(), EntryLine(key_name.bytes(), value)));
  // One pass over the section: the key search ends at the section's end, which it then gives.
  Section found{*header, text.size()};
  if (const auto line = FindKeyBeforeNextHeader(text, header->next, key_name, &found.body_end)) {
    // Only the value changes; the line ends in CRLF (IniEditTest.ExistingKeyKeepsItsSpelling).
    Splice splice{line->begin, line->next, {}};
    splice.bytes.reserve(line->value_begin - line->begin + value.size() + 2);
    splice.bytes.append(text.substr(line->begin, line->value_begin - line->begin));
    splice.bytes.append(value).append(kCrLf);
    return OneSplice(std::move(splice));
  }
  // A new key goes after the section's last entry (IniEditTest.NewKeyAfterTheLastEntry).
  const std::optional<Line> last_entry = LastEntry(text, found);
  return OneSplice(
      InsertAfter(last_entry ? *last_entry : found.header, EntryLine(key_name.bytes(), value)));
}

Edit DeleteKey(std::string_view text, std::string_view section, std::string_view key,
               const Utf16Names* names) {
  const auto found = FindSection(text, IniName(section, text, names));
  if (!found) return {};
  const auto line = FindKey(text, *found, IniName(key, text, names));
  if (!line) return {};
  return OneSplice(Splice{line->begin, line->next, {}});
}

Edit DeleteSection(std::string_view text, std::string_view section, const Utf16Names* names) {
  const auto found = FindSection(text, IniName(section, text, names));
  if (!found) return {};
  Edit edit;
  RemoveLine(edit, found->header.begin, found->header.next);
  ForEachSpan(text, found->header.next, found->body_end, [&](const LineSpan& span) {
    if (IsEntry(text, span)) RemoveLine(edit, span.begin, span.next);
  });
  return edit;
}

Edit ReplaceSection(std::string_view text, std::string_view section,
                    const std::vector<std::string_view>& entries, const Utf16Names* names) {
  // Reserved whole: grown by doubling, a long list's body would be held about twice over a copy.
  size_t size = 0;
  for (const auto entry : entries) size += entry.size() + kCrLf.size();
  std::string body;
  body.reserve(size);
  for (const auto entry : entries) body.append(entry).append(kCrLf);
  const IniName section_name(section, text, names);
  const auto found = FindSection(text, section_name);
  if (!found) return OneSplice(AppendSection(text, section_name.bytes(), body));
  const std::optional<Line> first_entry = FirstEntry(text, *found);
  if (!first_entry) {
    if (body.empty()) return {};
    return OneSplice(InsertAfter(found->header, std::move(body)));
  }
  // The new entries stand where the first one did (IniEditTest.SectionEntriesReplacedInPlace).
  Edit edit;
  edit.push_back(Splice{first_entry->begin, first_entry->next, std::move(body)});
  ForEachSpan(text, first_entry->next, found->body_end, [&](const LineSpan& span) {
    if (IsEntry(text, span)) RemoveLine(edit, span.begin, span.next);
  });
  return edit;
}

std::vector<std::string_view> ApplyAsPieces(std::string_view text, const Edit& edit) {
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * edit.size() + 1);
  auto add = [&pieces](std::string_view piece) {
    if (!piece.empty()) pieces.push_back(piece);
  };
  size_t pos = 0;
  for (const auto& splice : edit) {
    add(text.substr(pos, splice.begin - pos));
    add(splice.bytes);
    pos = splice.end;
  }
  add(text.substr(pos));
  return pieces;
}

size_t PiecesSize(const std::vector<std::string_view>& pieces) {
  size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  return size;
}

bool PiecesHold(const std::vector<std::string_view>& pieces, std::string_view bytes) {
  if (PiecesSize(pieces) != bytes.size()) return false;
  size_t pos = 0;
  for (const std::string_view piece : pieces) {
    if (bytes.substr(pos, piece.size()) != piece) return false;
    pos += piece.size();
  }
  return true;
}

std::string Apply(std::string_view text, const Edit& edit) {
  const std::vector<std::string_view> pieces = ApplyAsPieces(text, edit);
  std::string out;
  out.reserve(PiecesSize(pieces));
  for (const std::string_view piece : pieces) out.append(piece);
  return out;
}

bool LeavesTextAsItIs(std::string_view text, const Edit& edit) {
  for (const auto& splice : edit) {
    if (text.substr(splice.begin, splice.end - splice.begin) != splice.bytes) return false;
  }
  return true;
}

}  // namespace morvale::ini
