#include "drills/fuzz/reference_profile.h"

#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "runtime/text_compare.h"

namespace morvale::drills::reference {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// Code page 932: a lead byte starts a two-byte character when a trail byte follows it.
bool Lead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool Trail(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Bytes of the character at `i` of `s`; a lead byte at the end of `s` is a character alone.
size_t CharBytes(std::string_view s, size_t i) {
  return Lead(s[i]) && i + 1 < s.size() && Trail(s[i + 1]) ? 2 : 1;
}

// The most bytes from the start of `s`, at most `limit`, that end between two characters.
size_t CutAt(std::string_view s, size_t limit) {
  size_t p = 0;
  while (p < s.size()) {
    const size_t q = p + CharBytes(s, p);
    if (q > limit) break;
    p = q;
  }
  return p;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The text the functions read, and for a UTF-16LE file the unit behind each of its bytes.
struct Text {
  std::string bytes;
  bool utf16 = false;
  std::u16string units;
  std::vector<size_t> unit_of_byte;
};

Text Load(const File& file) {
  Text t;
  if (!file.exists) return t;
  const std::string& b = file.bytes;
  if (b.size() < 2 || b[0] != '\xFF' || b[1] != '\xFE') {
    t.bytes = b;
    return t;
  }
  t.utf16 = true;
  for (size_t i = 2; i + 1 < b.size(); i += 2) {
    t.units.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                            (static_cast<unsigned char>(b[i + 1]) << 8)));
  }
  for (size_t u = 0; u < t.units.size(); ++u) {
    for (const char c : ToAnsi(std::u16string_view(&t.units[u], 1))) {
      t.bytes.push_back(c);
      t.unit_of_byte.push_back(u);
    }
  }
  return t;
}

enum class Kind { kBlank, kComment, kHeader, kKey, kText };

// One line: [begin, end) its bytes, next the start of the following line. The name (a header's,
// a key's, or a text line's whole) and a key's value are [from, to) ranges, trimmed of blanks;
// value_start is where the value begins after '=' and the blanks after it.
struct Line {
  size_t begin = 0, end = 0, next = 0;
  Kind kind = Kind::kBlank;
  size_t name_from = 0, name_to = 0;
  size_t value_from = 0, value_to = 0, value_start = 0;
};

void Trim(const std::string& s, size_t& from, size_t& to) {
  while (from < to && Blank(s[from])) ++from;
  while (to > from && Blank(s[to - 1])) --to;
}

void Classify(const std::string& s, Line& l) {
  size_t f = l.begin;
  while (f < l.end && Blank(s[f])) ++f;
  bool only_nuls_and_blanks = true;
  for (size_t i = f; i < l.end; ++i) {
    if (s[i] != '\0' && !Blank(s[i])) only_nuls_and_blanks = false;
  }
  if (only_nuls_and_blanks) return;  // blank, also a line of NULs
  if (s[f] == ';') {
    l.kind = Kind::kComment;
    return;
  }
  if (s[f] == '[') {
    // The name ends at the first ']' that is a character of its own, or at the line's end.
    const std::string_view line(s.data(), l.end);
    size_t k = f + 1;
    while (k < l.end && s[k] != ']') k += CharBytes(line, k);
    l.kind = Kind::kHeader;
    l.name_from = f + 1;
    l.name_to = k < l.end ? k : l.end;
    Trim(s, l.name_from, l.name_to);
    return;
  }
  size_t eq = f;
  while (eq < l.end && s[eq] != '=') ++eq;
  l.name_from = f;
  if (eq == l.end) {
    l.kind = Kind::kText;
    l.name_to = l.end;
    Trim(s, l.name_from, l.name_to);
    return;
  }
  l.kind = Kind::kKey;
  l.name_to = eq;
  Trim(s, l.name_from, l.name_to);
  size_t v = eq + 1;
  while (v < l.end && Blank(s[v])) ++v;
  l.value_start = v;
  l.value_from = v;
  l.value_to = l.end;
  Trim(s, l.value_from, l.value_to);
}

std::vector<Line> Lines(const std::string& s) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < s.size()) {
    Line l;
    l.begin = i;
    size_t e = i;
    while (e < s.size() && s[e] != '\r' && s[e] != '\n') ++e;
    l.end = e;
    if (e < s.size()) e += (s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n') ? 2 : 1;
    l.next = e;
    Classify(s, l);
    lines.push_back(l);
    i = l.next;
  }
  return lines;
}

bool IsEntry(const Line& l) { return l.kind == Kind::kKey || l.kind == Kind::kText; }

std::u16string Upper(std::u16string u) {
  for (char16_t& c : u) c = UpperCase(c);
  return u;
}

// The name [from, to) of the text as UTF-16: decoded, or the file's own units.
std::u16string NameUnits(const Text& t, size_t from, size_t to) {
  if (!t.utf16) return FromAnsi(std::string_view(t.bytes).substr(from, to - from));
  std::u16string u;
  for (size_t p = from; p < to; ++p) {
    if (p == from || t.unit_of_byte[p] != t.unit_of_byte[p - 1])
      u.push_back(t.units[t.unit_of_byte[p]]);
  }
  return u;
}

// Names are the same when their UTF-16 units upper-case alike, one by one.
bool Same(const Text& t, const Line& l, std::string_view argument) {
  return Upper(NameUnits(t, l.name_from, l.name_to)) == Upper(FromAnsi(TrimSpaces(argument)));
}

struct Section {
  size_t header = 0;    // line index of its header
  size_t body_end = 0;  // line index of the next header, or the line count
};

std::optional<Section> Find(const Text& t, const std::vector<Line>& lines, const char* name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != Kind::kHeader || !Same(t, lines[i], name)) continue;
    size_t j = i + 1;
    while (j < lines.size() && lines[j].kind != Kind::kHeader) ++j;
    return Section{i, j};
  }
  return std::nullopt;
}

std::optional<size_t> FindKeyLine(const Text& t, const std::vector<Line>& lines, const Section& s,
                                  const char* key) {
  for (size_t i = s.header + 1; i < s.body_end; ++i) {
    if (lines[i].kind == Kind::kKey && Same(t, lines[i], key)) return i;
  }
  return std::nullopt;
}

std::string Range(const Text& t, size_t from, size_t to) { return t.bytes.substr(from, to - from); }

std::optional<std::string> Value(const Text& t, const std::vector<Line>& lines, const char* section,
                                 const char* key) {
  const auto s = Find(t, lines, section);
  if (!s) return std::nullopt;
  const auto i = FindKeyLine(t, lines, *s, key);
  if (!i) return std::nullopt;
  std::string v = Range(t, lines[*i].value_from, lines[*i].value_to);
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    v = v.substr(1, v.size() - 2);
  }
  const size_t nul = v.find('\0');
  if (nul != std::string::npos) v.resize(nul);
  return v;
}

// A string into the buffer: at most nSize-1 bytes, whole characters, then NUL.
uint32_t PutString(std::string_view v, Buffer& b) {
  const size_t n = CutAt(v, b.bytes.size() - 1);
  for (size_t i = 0; i < n; ++i) b.bytes[i] = v[i];
  b.bytes[n] = '\0';
  return static_cast<uint32_t>(n);
}

// A list (every item with its NUL) into the buffer. Whole with a byte to spare after the final
// NUL; otherwise nSize-2 bytes (whole characters of the last item), then NULs to the end.
uint32_t PutList(const std::string& items, Buffer& b, bool two_nuls_when_empty) {
  std::string& o = b.bytes;
  const size_t size = o.size();
  if (items.empty()) {
    o[0] = '\0';
    if (two_nuls_when_empty && size >= 2) o[1] = '\0';
    return 0;
  }
  if (items.size() + 2 <= size) {
    for (size_t i = 0; i < items.size(); ++i) o[i] = items[i];
    o[items.size()] = '\0';
    return static_cast<uint32_t>(items.size());
  }
  if (size < 2) {
    o[0] = '\0';
    return 0;
  }
  const size_t cut = size - 2;
  size_t start = cut;
  while (start > 0 && items[start - 1] != '\0') --start;
  const size_t keep =
      start + CutAt(std::string_view(items).substr(start, cut + 1 - start), cut - start);
  for (size_t i = 0; i < size; ++i) o[i] = i < keep ? items[i] : '\0';
  return static_cast<uint32_t>(cut);
}

uint32_t ParseInt(std::string_view v) {
  size_t p = 0;
  while (p < v.size() && v[p] != '\0' && static_cast<unsigned char>(v[p]) <= ' ') ++p;
  bool negative = false;
  if (p < v.size() && (v[p] == '-' || v[p] == '+')) negative = v[p++] == '-';
  uint32_t base = 10;
  // The base prefixes in lower case only: "0X1A" is the number 0 followed by text.
  if (p + 1 < v.size() && v[p] == '0') {
    const char c = v[p + 1];
    base = c == 'x' ? 16 : c == 'o' ? 8 : c == 'b' ? 2 : 10;
    if (base != 10) p += 2;
  }
  uint32_t n = 0;
  for (; p < v.size(); ++p) {
    const char c = v[p];
    uint32_t d = 99;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z') d = static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') d = static_cast<uint32_t>(c - 'A' + 10);
    if (d >= base) break;
    n = n * base + d;
  }
  return negative ? 0u - n : n;
}

struct Splice {
  size_t begin = 0, end = 0;
  std::string bytes;
};

std::string Apply(const std::string& s, const std::vector<Splice>& edit) {
  std::string out;
  size_t p = 0;
  for (const Splice& x : edit) {
    out += s.substr(p, x.begin - p);
    out += x.bytes;
    p = x.end;
  }
  return out + s.substr(p);
}

Splice Append(const Text& t, const char* section, const std::string& body) {
  std::string add;
  if (!t.bytes.empty() && t.bytes.back() != '\r' && t.bytes.back() != '\n') add = "\r\n";
  add += "[" + std::string(TrimSpaces(section)) + "]\r\n" + body;
  return Splice{t.bytes.size(), t.bytes.size(), add};
}

// New lines right after line `l`, which first gets a CRLF when it has no line break.
Splice After(const Line& l, const std::string& lines) {
  if (l.next > l.end) return Splice{l.next, l.next, lines};
  return Splice{l.end, l.end, "\r\n" + lines};
}

// Removes whole lines; a line right after the last removal joins it.
void Remove(std::vector<Splice>& edit, const Line& l) {
  if (!edit.empty() && edit.back().end == l.begin && edit.back().bytes.empty()) {
    edit.back().end = l.next;
    return;
  }
  edit.push_back(Splice{l.begin, l.next, ""});
}

using LineList = std::vector<Line>;

std::vector<Splice> SetValue(const Text& t, const LineList& lines, const char* section,
                             const char* key, const char* value) {
  const std::string entry = std::string(TrimSpaces(key)) + "=" + value + "\r\n";
  const auto s = Find(t, lines, section);
  if (!s) return {Append(t, section, entry)};
  if (const auto i = FindKeyLine(t, lines, *s, key)) {
    const Line& l = lines[*i];
    return {Splice{l.begin, l.next, Range(t, l.begin, l.value_start) + value + "\r\n"}};
  }
  size_t last = s->header;
  for (size_t i = s->header + 1; i < s->body_end; ++i) {
    if (IsEntry(lines[i])) last = i;
  }
  return {After(lines[last], entry)};
}

std::vector<Splice> DeleteKey(const Text& t, const LineList& lines, const char* section,
                              const char* key) {
  const auto s = Find(t, lines, section);
  if (!s) return {};
  const auto i = FindKeyLine(t, lines, *s, key);
  if (!i) return {};
  return {Splice{lines[*i].begin, lines[*i].next, ""}};
}

std::vector<Splice> DeleteSection(const Text& t, const LineList& lines, const char* section) {
  const auto s = Find(t, lines, section);
  if (!s) return {};
  std::vector<Splice> edit;
  Remove(edit, lines[s->header]);
  for (size_t i = s->header + 1; i < s->body_end; ++i) {
    if (IsEntry(lines[i])) Remove(edit, lines[i]);
  }
  return edit;
}

std::vector<Splice> ReplaceSection(const Text& t, const LineList& lines, const char* section,
                                   const std::vector<std::string>& entries) {
  std::string body;
  for (const std::string& e : entries) body += e + "\r\n";
  const auto s = Find(t, lines, section);
  if (!s) return {Append(t, section, body)};
  size_t first = s->body_end;
  for (size_t i = s->header + 1; i < s->body_end && first == s->body_end; ++i) {
    if (IsEntry(lines[i])) first = i;
  }
  if (first == s->body_end) {
    if (body.empty()) return {};
    return {After(lines[s->header], body)};
  }
  std::vector<Splice> edit{Splice{lines[first].begin, lines[first].next, body}};
  for (size_t i = first + 1; i < s->body_end; ++i) {
    if (IsEntry(lines[i])) Remove(edit, lines[i]);
  }
  return edit;
}

template <typename MakeEdit>
Written Write(const File& file, bool file_named, MakeEdit&& make_edit) {
  Written unchanged{0, file.exists, file.bytes, std::nullopt};
  if (!file_named || (file.exists && file.read_only)) return unchanged;
  const Text t = Load(file);
  const std::string after = Apply(t.bytes, make_edit(t, Lines(t.bytes)));
  unchanged.result = 1;
  if (after == t.bytes) return unchanged;  // nothing changes: the file is not touched
  if (t.utf16) return Written{0, true, std::nullopt, after};
  return Written{1, true, after, std::nullopt};
}

}  // namespace

uint32_t GetString(const char* section, const char* key, const char* fallback, Buffer& buffer,
                   const File& file) {
  if (!buffer.present || buffer.bytes.empty()) return 0;
  const Text t = Load(file);
  const LineList lines = Lines(t.bytes);
  if (section == nullptr) {
    std::string names;
    for (const Line& l : lines) {
      if (l.kind == Kind::kHeader) names += Range(t, l.name_from, l.name_to) + '\0';
    }
    return PutList(names, buffer, false);
  }
  if (key == nullptr) {
    if (const auto s = Find(t, lines, section)) {
      std::string keys;
      for (size_t i = s->header + 1; i < s->body_end; ++i) {
        if (lines[i].kind == Kind::kKey)
          keys += Range(t, lines[i].name_from, lines[i].name_to) + '\0';
      }
      return PutList(keys, buffer, false);
    }
  } else if (const auto v = Value(t, lines, section, key)) {
    return PutString(*v, buffer);
  }
  std::string_view fallback_text = fallback != nullptr ? fallback : "";
  while (!fallback_text.empty() && fallback_text.back() == ' ') fallback_text.remove_suffix(1);
  return PutString(fallback_text, buffer);
}

uint32_t GetSection(const char* section, Buffer& buffer, const File& file) {
  if (!buffer.present || buffer.bytes.empty() || section == nullptr) return 0;
  const Text t = Load(file);
  const LineList lines = Lines(t.bytes);
  std::string entries;
  if (const auto s = Find(t, lines, section)) {
    for (size_t i = s->header + 1; i < s->body_end; ++i) {
      const Line& l = lines[i];
      if (!IsEntry(l)) continue;
      entries += Range(t, l.name_from, l.name_to);
      if (l.kind == Kind::kKey) entries += "=" + Range(t, l.value_from, l.value_to);
      entries += '\0';
    }
  }
  return PutList(entries, buffer, true);
}

uint32_t GetInt(const char* section, const char* key, int32_t fallback, const File& file) {
  const auto otherwise = static_cast<uint32_t>(fallback);
  if (section == nullptr || key == nullptr) return otherwise;
  const Text t = Load(file);
  const auto v = Value(t, Lines(t.bytes), section, key);
  if (!v || v->empty()) return otherwise;
  return ParseInt(*v);
}

Written WriteString(const char* section, const char* key, const char* value, const File& file,
                    bool file_named) {
  if (section == nullptr) {
    return Written{key == nullptr && value == nullptr ? 1 : 0, file.exists, file.bytes,
                   std::nullopt};
  }
  return Write(file, file_named, [&](const Text& t, const LineList& lines) {
    if (key == nullptr) return DeleteSection(t, lines, section);
    if (value == nullptr) return DeleteKey(t, lines, section, key);
    return SetValue(t, lines, section, key, value);
  });
}

Written WriteSection(const char* section, const char* list, const File& file, bool file_named) {
  if (section == nullptr) {
    return Written{list == nullptr ? 1 : 0, file.exists, file.bytes, std::nullopt};
  }
  return Write(file, file_named, [&](const Text& t, const LineList& lines) {
    if (list == nullptr) return DeleteSection(t, lines, section);
    std::vector<std::string> entries;
    for (const char* p = list; *p != '\0'; p += entries.back().size() + 1) entries.emplace_back(p);
    return ReplaceSection(t, lines, section, entries);
  });
}

}  // namespace morvale::drills::reference
