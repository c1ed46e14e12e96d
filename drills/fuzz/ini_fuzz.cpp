// libFuzzer target over the INI engine, bytes in and bytes out: the input chooses one of the five
// private-profile functions, its arguments (any of them null, any buffer size) and the file's
// bytes, which an in-memory file layer serves. Besides what ASan and UBSan catch, the target
// aborts when a promise breaks:
//   - every read and list gives the count and leaves the buffer byte for byte as the plain
//     reference reader (reference_profile.h) says, and every write the result and the file's
//     bytes that the reference's own splice gives (a changed UTF-16LE file: its result and bytes
//     are left to the checks below);
//   - a read writes nothing past nSize bytes (a guard area follows the buffer), returns a count
//     that fits and ends its text (or list) with NUL;
//   - a write to a writable file succeeds, and one to a read-only file changes nothing;
//   - a write of a value or a deletion of a key leaves every other line byte-identical;
//   - a value written reads back as Windows reads it (blanks trimmed, one pair of quotes removed),
//     a section written lists exactly its entries, and the same write again changes nothing;
//   - the byte searches find the same line at every vector width (AVX-512BW, AVX2, SSE2, byte by
//     byte) for the input's section and key names over the file's bytes, and the header search for
//     an ASCII name the first header named so, as a walk line by line finds it.
//
// Input layout: byte 0 the function in its low three bits (taken modulo 5), byte 1 flags (kNull*,
// kReadOnly, kMissing; with kLongLine and the five other bits of byte 0 all set, and in the pass
// for long inputs only, a 1 MB line is put into the middle of the file), bytes 2-3 nSize
// (little-endian), then the section, the key and the value (or default, or the section list with
// 0x01 between entries), each ended by NUL; the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drills/fuzz/memory_file_ops.h"
#include "drills/fuzz/reference_profile.h"
#include "ini/header_search.h"
#include "ini/key_search.h"
#include "ini/name.h"
#include "ini/scan.h"
#include "ini/search_width.h"
#include "ini/utf16.h"
#include "ini/utf16_names.h"
#include "platform/profile_functions.h"

namespace morvale::drills {
namespace {

using platform::GetPrivateProfileIntA;
using platform::GetPrivateProfileSectionA;
using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileSectionA;
using platform::WritePrivateProfileStringA;

enum Flags : uint8_t {
  kNullSection = 1 << 0,
  kNullKey = 1 << 1,
  kNullValue = 1 << 2,
  kNullBuffer = 1 << 3,
  kNullFile = 1 << 4,
  kReadOnly = 1 << 5,
  kMissing = 1 << 6,   // the file does not exist
  kLongLine = 1 << 7,  // only with bits 3-7 of byte 0 set: rare, as such a run takes a while
};

constexpr char kFileName[] = "/fuzz/sysdat.ini";  // served by MemoryFileOps; never opened
constexpr size_t kGuard = 64;
constexpr char kFill = '\xA5';

#define FUZZ_CHECK(condition, what)                                        \
  do {                                                                     \
    if (!(condition)) {                                                    \
      std::fprintf(stderr, "broken promise: %s (%s)\n", what, #condition); \
      std::abort();                                                        \
    }                                                                      \
  } while (0)

struct Input {
  uint8_t function = 0;
  uint8_t flags = 0;
  uint32_t size = 0;
  std::string section, key, value;
  std::string file;
};

// The 1 MB line of kLongLine, only in the pass that drills/fuzz/run.sh gives to long inputs
// (MORVALE_FUZZ_LONG_LINES set): one such run costs as much as thousands of short ones.
bool LongLinesWanted() {
  static const bool wanted = std::getenv("MORVALE_FUZZ_LONG_LINES") != nullptr;
  return wanted;
}

Input Parse(const uint8_t* data, size_t size) {
  Input in;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto take_byte = [&]() -> uint8_t {
    if (rest.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest.front());
    rest.remove_prefix(1);
    return b;
  };
  const auto take_string = [&] {
    const size_t nul = rest.find('\0');
    std::string s(rest.substr(0, nul));
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    return s;
  };
  const uint8_t first = take_byte();
  in.function = (first & 7) % 5;
  in.flags = take_byte();
  in.size = take_byte();
  in.size |= static_cast<uint32_t>(take_byte()) << 8;
  in.section = take_string();
  in.key = take_string();
  in.value = take_string();
  in.file = std::string(rest);
  if ((first & 0xF8) == 0xF8 && (in.flags & kLongLine) && LongLinesWanted())
    in.file.insert(in.file.size() / 2, std::string(1 << 20, 'L'));
  return in;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// A name that the file holds exactly as written: visible ASCII other than the bytes with a
// meaning in INI text, or Shift_JIS pairs; no blank at either end. Plain ASCII when `ascii`.
bool WellFormedName(std::string_view name, bool ascii) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0x21 && b <= 0x7E) {
      if (std::strchr("[]=;\"'", b) != nullptr) return false;
      continue;
    }
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (ascii || !lead || i + 1 == name.size()) return false;
    const auto t = static_cast<unsigned char>(name[++i]);
    if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// How Windows reads back a value written as `value`: blanks trimmed, then one pair of equal
// quotes around the whole of it removed.
std::string ReadForm(std::string_view value) {
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// The text the engine works on: the file itself, or its code page 932 view when it is UTF-16LE.
std::string View(const std::string& bytes) {
  return ini::IsUtf16File(bytes) ? ini::Utf16Names(bytes).view() : bytes;
}

// The lines of a text, each with its line break (CRLF, a lone CR or a lone LF).
__attribute__((no_sanitize("coverage"))) std::vector<std::string_view> Lines(
    std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// True when `after` is `before` with at most one of its lines (its line break included) changed or
// removed, or with bytes inserted: every other byte stays as it was, in place. Compared as bytes,
// not as lines read afresh: removing a line between a lone CR and a lone LF joins the two into
// one CRLF, which keeps every byte but reads as one line fewer.
// Not instrumented for coverage: it is the target's own check, and tracing its byte-by-byte
// comparisons would cost more than the engine's work.
__attribute__((no_sanitize("coverage"))) bool ChangesAtMostOneLine(std::string_view before,
                                                                   std::string_view after) {
  if (before.empty()) return true;
  const size_t common = std::min(before.size(), after.size());
  size_t prefix = 0;  // bytes equal from the start
  while (prefix < common && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;  // bytes equal from the end
  while (suffix < common &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  // `after` is the text before line [begin, end) of `before`, other bytes, and the text after it,
  // when both texts are kept on either side and the line is at least as long as what was taken.
  size_t begin = 0;
  for (const std::string_view line : Lines(before)) {
    const size_t end = begin + line.size();
    if (begin <= prefix && end + suffix >= before.size() &&
        line.size() + after.size() >= before.size()) {
      return true;
    }
    begin = end;
  }
  return false;
}

// A read with a buffer larger than anything the file holds.
std::string ReadString(const char* section, const char* key, const char* fallback, size_t room) {
  std::vector<char> buffer(room + 16);
  const uint32_t n = GetPrivateProfileStringA(section, key, fallback, buffer.data(),
                                              static_cast<uint32_t>(buffer.size()), kFileName);
  return std::string(buffer.data(), n);
}

std::string ReadSection(const char* section, size_t room) {
  std::vector<char> buffer(room + 16);
  const uint32_t n = GetPrivateProfileSectionA(section, buffer.data(),
                                               static_cast<uint32_t>(buffer.size()), kFileName);
  return std::string(buffer.data(), n);
}

// The file as the reference reads it: a null file name reads as a missing file.
reference::File ReferenceFile(const Input& in, const char* file) {
  return reference::File{file != nullptr && !(in.flags & kMissing), in.file,
                         (in.flags & kReadOnly) != 0};
}

void CheckRead(const Input& in, const char* section, const char* key, const char* value,
               const char* file) {
  std::vector<char> storage(in.size + kGuard, kFill);
  char* buffer = (in.flags & kNullBuffer) ? nullptr : storage.data();
  const bool list = in.function == 2 || section == nullptr || key == nullptr;
  uint32_t n = 0;
  reference::Buffer expected{buffer != nullptr, std::string(in.size, kFill)};
  uint32_t expected_n = 0;
  if (in.function == 0) {
    n = GetPrivateProfileStringA(section, key, value, buffer, in.size, file);
    expected_n = reference::GetString(section, key, value, expected, ReferenceFile(in, file));
  } else {
    n = GetPrivateProfileSectionA(section, buffer, in.size, file);
    expected_n = reference::GetSection(section, expected, ReferenceFile(in, file));
  }
  FUZZ_CHECK(n == expected_n, "a read's count is not the reference's");
  FUZZ_CHECK(std::string_view(storage.data(), in.size) == expected.bytes,
             "a read left other bytes than the reference");
  for (size_t i = in.size; i < storage.size(); ++i) {
    FUZZ_CHECK(storage[i] == kFill, "a read wrote past nSize");
  }
  if (buffer == nullptr || in.size == 0) {
    FUZZ_CHECK(n == 0, "nothing to read into, yet a count");
    return;
  }
  if (in.function != 0 && section == nullptr) {
    // GetPrivateProfileSectionA without a section returns 0 and leaves the buffer alone.
    FUZZ_CHECK(n == 0, "a section read without a section gave a count");
    for (size_t i = 0; i < in.size; ++i) {
      FUZZ_CHECK(storage[i] == kFill, "a section read without a section wrote");
    }
    return;
  }
  FUZZ_CHECK(n < in.size, "a count that does not fit");
  FUZZ_CHECK(buffer[n] == '\0', "text not ended by NUL");
  if (in.function == 0 && section != nullptr && key == nullptr) {
    // The key list of a missing section is the default, as a value is (trailing spaces cut).
    std::string_view fallback = value != nullptr ? value : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    if (fallback.substr(0, n) == std::string_view(buffer, n)) return;
  }
  if (list) {
    // A whole list ends its last item with NUL; a cut one ends in two NULs at nSize-2.
    const bool cut = in.size >= 2 && n == in.size - 2 && buffer[n + 1] == '\0';
    FUZZ_CHECK(n == 0 || buffer[n - 1] == '\0' || cut, "a list item not ended by NUL");
    return;
  }
  if (file == nullptr) return;
  // A small buffer gets the start of what a large one gets, cut before nSize-1 bytes, and at
  // most one byte shorter so as not to split a double-byte character.
  const std::string whole = ReadString(section, key, value, in.file.size() + in.value.size());
  const std::string_view got(buffer, n);
  FUZZ_CHECK(whole.substr(0, n) == got, "a small buffer got other bytes than a large one");
  const size_t limit = in.size - 1;
  FUZZ_CHECK(n == whole.size() || n == limit || (n + 1 == limit && n < whole.size()),
             "a value cut shorter than it had to be");
}

// The entries of a section list as the section write takes them: up to the first empty one.
std::vector<std::string_view> Entries(std::string_view list) {
  std::vector<std::string_view> entries;
  for (size_t pos = 0; pos < list.size();) {
    const size_t end = std::min(list.find('\x01', pos), list.size());
    if (end == pos) break;
    entries.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return entries;
}

// An entry that a section read lists exactly as it was written: key=value, a well-formed key, a
// value without line breaks or blanks at its ends.
bool WellFormedEntry(std::string_view entry, bool ascii) {
  const size_t eq = entry.find('=');
  if (eq == std::string_view::npos || !WellFormedName(entry.substr(0, eq), ascii)) return false;
  const std::string_view value = entry.substr(eq + 1);
  if (HasLineBreak(value) || (ascii && !IsAscii(value))) return false;
  return value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()));
}

void CheckWrite(const Input& in, const MemoryFileOps& ops, const char* section, const char* key,
                const char* value, int32_t result, bool existed) {
  const bool utf16 = existed && ini::IsUtf16File(in.file);
  const bool changed = ops.replacements() > 0;
  if (section == nullptr) {  // a flush request (all null) or nothing at all
    FUZZ_CHECK(!changed, "a write without a section changed the file");
    return;
  }
  if ((in.flags & kReadOnly) && existed) {
    FUZZ_CHECK(result == 0 && !changed, "a read-only file was written");
    return;
  }
  if (in.flags & kNullFile) {
    FUZZ_CHECK(result == 0 && !changed, "a write without a file name succeeded");
    return;
  }
  // A UTF-16LE file whose lines do not correspond to its code page 932 view may be refused.
  FUZZ_CHECK(result == 1 || utf16, "a write to a writable file failed");
  if (result == 0) {
    FUZZ_CHECK(!changed, "a failed write changed the file");
    return;
  }
  if (utf16 && changed) {
    FUZZ_CHECK(ini::IsUtf16File(ops.bytes()), "a UTF-16LE file lost its byte-order mark");
  }
  if (!existed || !changed || in.function != 3 || key == nullptr) return;
  const std::string old_text = View(in.file), new_text = View(ops.bytes());
  FUZZ_CHECK(ChangesAtMostOneLine(old_text, new_text), "a write touched another line");
  if (value == nullptr) FUZZ_CHECK(new_text.size() < old_text.size(), "a deletion added bytes");
}

// After a write that succeeded: reads back what it wrote, then makes the same write again.
void CheckReadBack(const Input& in, MemoryFileOps& ops, const char* section, const char* key,
                   const char* value, bool utf16) {
  const bool ascii = utf16;  // through UTF-16 only ASCII is sure to come back byte for byte
  if (section == nullptr || value == nullptr || !WellFormedName(section, ascii)) return;
  const size_t room = ops.bytes().size();
  const int replacements = ops.replacements();
  if (in.function == 3 && key != nullptr) {
    if (!WellFormedName(key, ascii) || HasLineBreak(value) || (ascii && !IsAscii(value))) return;
    FUZZ_CHECK(ReadString(section, key, "", room) == ReadForm(value), "a value did not read back");
    if (IsBlank(*value)) return;  // the blanks before a kept value stay: each write adds some
    FUZZ_CHECK(WritePrivateProfileStringA(section, key, value, kFileName) == 1, "rewrite failed");
  } else if (in.function == 4) {
    std::string expected;
    for (const auto entry : Entries(in.value)) {
      if (!WellFormedEntry(entry, ascii)) return;
      expected.append(entry).push_back('\0');
    }
    FUZZ_CHECK(ReadSection(section, room) == expected, "a section did not read back");
    std::string list = in.value;
    for (char& c : list) c = c == '\x01' ? '\0' : c;
    list.append(2, '\0');
    FUZZ_CHECK(WritePrivateProfileSectionA(section, list.c_str(), kFileName) == 1,
               "rewrite failed");
  } else {
    return;
  }
  FUZZ_CHECK(ops.replacements() == replacements, "the same write again changed the file");
}

// The byte searches at every width against the narrowest, from the file's start and from the
// start of its second line, and an ASCII name's header search against a walk line by line.
void CheckSearchWidths(const Input& in) {
  using morvale::ini::SearchWidth;
  constexpr SearchWidth kVectorWidths[] = {SearchWidth::kAvx512, SearchWidth::kAvx2,
                                           SearchWidth::kSse2};
  const std::string_view text = in.file;
  const morvale::ini::IniName section(in.section);
  const morvale::ini::HeaderFilter headers = morvale::ini::HeaderFilter::ForName(section.bytes());
  const auto keys = morvale::ini::KeyFilter::ForName(morvale::ini::IniName(in.key).bytes());
  const size_t second_line = morvale::ini::ScanLine(text, 0).next;
  for (const size_t pos : {size_t{0}, second_line}) {
    if (pos > text.size()) continue;
    const size_t header = morvale::ini::FindHeaderLine(text, pos, headers, SearchWidth::kBytes);
    const size_t key =
        keys ? morvale::ini::FindKeyOrHeaderLine(text, pos, *keys, SearchWidth::kBytes)
             : std::string_view::npos;
    for (const SearchWidth width : kVectorWidths) {
      FUZZ_CHECK(morvale::ini::FindHeaderLine(text, pos, headers, width) == header,
                 "a header search's width changed what it found");
      if (keys) {
        FUZZ_CHECK(morvale::ini::FindKeyOrHeaderLine(text, pos, *keys, width) == key,
                   "a key search's width changed what it found");
      }
    }
    if (!headers.ascii()) continue;
    size_t walk = std::string_view::npos;
    morvale::ini::ForEachSpan(text, pos, text.size(), [&](const morvale::ini::LineSpan& span) {
      if (walk == std::string_view::npos && morvale::ini::IsHeader(text, span) &&
          section.Matches(morvale::ini::ClassifyLine(text, span).name)) {
        walk = span.begin;
      }
    });
    FUZZ_CHECK(header == walk, "a header search is not the walk line by line");
  }
}

}  // namespace
}  // namespace morvale::drills

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvale::drills;
  const Input in = Parse(data, size);
  const bool existed = !(in.flags & kMissing);
  MemoryFileOps ops(in.file, existed, (in.flags & kReadOnly) ? 0444 : 0644);
  morvale::posix::IniFileOps* previous = morvale::posix::SetIniFileOps(&ops);

  const char* section = (in.flags & kNullSection) ? nullptr : in.section.c_str();
  const char* key = (in.flags & kNullKey) ? nullptr : in.key.c_str();
  const char* value = (in.flags & kNullValue) ? nullptr : in.value.c_str();
  const char* file = (in.flags & kNullFile) ? nullptr : kFileName;
  const bool utf16 = existed && morvale::ini::IsUtf16File(in.file);
  CheckSearchWidths(in);

  switch (in.function) {
    case 0:
    case 2:
      CheckRead(in, section, key, value, file);
      break;
    case 1:
      FUZZ_CHECK(GetPrivateProfileIntA(section, key, static_cast<int32_t>(in.size), file) ==
                     reference::GetInt(section, key, static_cast<int32_t>(in.size),
                                       ReferenceFile(in, file)),
                 "an integer read is not the reference's");
      break;
    case 3:
    case 4: {
      std::string list;  // the section list: 0x01 separates entries
      if (value != nullptr) {
        list = in.value;
        for (char& c : list) c = c == '\x01' ? '\0' : c;
        list.append(2, '\0');
      }
      const char* list_or_null = value ? list.c_str() : nullptr;
      const reference::File before{existed, in.file, (in.flags & kReadOnly) != 0};
      const reference::Written expected =
          in.function == 3
              ? reference::WriteString(section, key, value, before, file != nullptr)
              : reference::WriteSection(section, list_or_null, before, file != nullptr);
      const int32_t result = in.function == 3
                                 ? WritePrivateProfileStringA(section, key, value, file)
                                 : WritePrivateProfileSectionA(section, list_or_null, file);
      if (expected.bytes) {
        FUZZ_CHECK(result == expected.result, "a write's result is not the reference's");
        FUZZ_CHECK(ops.exists() == expected.exists,
                   "a write made or kept a file the reference did not");
        FUZZ_CHECK(!ops.exists() || ops.bytes() == *expected.bytes,
                   "a write left other bytes than the reference's splice");
      } else if (expected.utf16_view && result == 1 && IsAscii(in.section) && IsAscii(in.key) &&
                 IsAscii(in.value)) {
        // ASCII comes back from UTF-16 as itself, so the new view is the reference's splice.
        FUZZ_CHECK(View(ops.bytes()) == *expected.utf16_view,
                   "a UTF-16LE file's view is not the reference's splice");
      }
      CheckWrite(in, ops, section, key, value, result, existed);
      if (result == 1 && file != nullptr) {
        CheckReadBack(in, ops, section, key, value, utf16);
      }
      break;
    }
  }
  morvale::posix::SetIniFileOps(previous);
  return 0;
}
