#include "ini/read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvale::ini {
namespace {

using namespace std::string_literals;

// Code page 932 bytes of the characters the cases use.
#define A_KATA "\x83\x41"   // ア: second byte 'A'
#define DI_KATA "\x83\x61"  // ヂ: second byte 'a'
#define ZO_KATA "\x83\x5D"  // ゾ: second byte ']'
#define ZE_KATA "\x83\x5B"  // ゼ: second byte '['
#define HYO "\x95\x5C"      // 表: second byte '\'
#define FW_A "\x82\x60"     // Ａ
#define FW_a "\x82\x81"     // ａ
#define ALPHA "\x83\x9F"    // Α
#define alpha "\x83\xBF"    // α
#define CYR_A "\x84\x40"    // А
#define cyr_a "\x84\x70"    // а
#define HALF_A "\xB1"       // ｱ, single-byte

struct ValueCase {
  const char* label;
  std::string text;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt: missing
};

void CheckValues(const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    const auto found = FindValue(c.text, c.section, c.key);
    ASSERT_EQ(found.has_value(), c.value.has_value()) << c.label;
    if (found) {
      EXPECT_EQ(std::string(*found), *c.value) << c.label;
    }
  }
}

TEST(IniReadTest, LinesEndInCrLfLoneCrOrLoneLf) {
  CheckValues({
      {"crlf", "[s]\r\na=1\r\nb=2\r\n", "s", "b", "2"},
      {"lone cr", "[s]\ra=1\rb=2", "s", "b", "2"},
      {"lone lf", "[s]\na=1\nb=2", "s", "b", "2"},
      {"mixed", "[s]\ra=1\nb=2\r\nc=3", "s", "c", "3"},
      {"lf cr is two breaks", "[s]\n\ra=1", "s", "a", "1"},
      {"last line without break", "[s]\r\na=1", "s", "a", "1"},
      {"cr ends the value", "[s]\r\na=1\rx", "s", "a", "1"},
  });
}

TEST(IniReadTest, BlanksAreSpaceTabAndVerticalTab) {
  CheckValues({
      {"around key and value", "[s]\r\n \t\va \t\v= \t\v1 \t\v\r\n", "s", "a", "1"},
      {"around the header name", " \t[ \vs\t ]\r\na=1", "s", "a", "1"},
      {"inside the value", "[s]\r\na= 1 \t 2 \r\n", "s", "a", "1 \t 2"},
      {"form feed is no blank", "[s]\r\n\fa=1\r\n", "s", "a", std::nullopt},
      {"blank value", "[s]\r\na= \t \r\n", "s", "a", ""},
  });
}

TEST(IniReadTest, SectionHeaders) {
  CheckValues({
      {"text after ] ignored", "[s] junk ]x\r\na=1", "s", "a", "1"},
      {"no ] runs to the line end", "[s \r\na=1", "s", "a", "1"},
      {"[] is the empty name", "[]\r\na=1", "", "a", "1"},
      {"empty argument, no [] section", "[s]\r\na=1", "", "a", std::nullopt},
      {"lines before the first header", "a=0\r\n[s]\r\nb=1", "", "a", std::nullopt},
      {"header with = is a header", "[s=1]\r\na=1", "s=1", "a", "1"},
      {"a header ends the section", "[s]\r\n[t]\r\na=1", "s", "a", std::nullopt},
      {"[ not first is no header", "[s]\r\nx[t]=2\r\n", "s", "x[t]", "2"},
  });
}

TEST(IniReadTest, CommentsStartWithSemicolonOnly) {
  CheckValues({
      {"; line", "[s]\r\n;a=1\r\na=2", "s", "a", "2"},
      {"blanks then ;", "[s]\r\n \t;a=1\r\n", "s", "a", std::nullopt},
      {"# is ordinary", "[s]\r\n#a=1\r\n", "s", "#a", "1"},
      {"no comment after a value", "[s]\r\na=1 ; x\r\n", "s", "a", "1 ; x"},
      {"; header is a comment", ";[s]\r\na=1", "s", "a", std::nullopt},
  });
}

TEST(IniReadTest, KeyRunsToTheFirstEquals) {
  CheckValues({
      {"=v has the empty name", "[s]\r\n=v\r\n", "s", "", "v"},
      {"value keeps later =", "[s]\r\na=b=c\r\n", "s", "a", "b=c"},
      {"empty value", "[s]\r\na=\r\n", "s", "a", ""},
      {"line without = is no key", "[s]\r\na\r\n", "s", "a", std::nullopt},
  });
}

TEST(IniReadTest, ValueEndsAtANulByte) {
  CheckValues({
      {"cut at the NUL", "[s]\r\nk=a\0b\r\n"s, "s", "k", "a"},
      {"NUL first: empty", "[s]\r\nk=\0b\r\n"s, "s", "k", ""},
      {"quotes around the whole value first", "[s]\r\nk=\"a\0b\"\r\n"s, "s", "k", "a"},
      {"a NUL-only line is blank, not a break", "[s]\r\n\0\r\nj=v\r\n"s, "s", "j", "v"},
  });
}

TEST(IniReadTest, NamesMatchWithoutRegardToCase) {
  CheckValues({
      {"ascii", "[Unit]\r\nExciseTax=1", "UNIT", "excisetax", "1"},
      {"full-width latin", "[" FW_A "]\r\n" FW_a "=1", FW_a, FW_A, "1"},
      {"greek", "[" ALPHA "]\r\nk=1", alpha, "K", "1"},
      {"cyrillic", "[s]\r\n" cyr_a "=1", "S", CYR_A, "1"},
      {"half-width katakana", "[" HALF_A "]\r\nk=1", HALF_A, "k", "1"},
      {"argument trimmed of spaces", "[s]\r\nk=1", "  s ", " k  ", "1"},
      {"a tab in an argument stays", "[s]\r\nk=1", "s\t", "k", std::nullopt},
      {"different names", "[s]\r\nk=1", "s", "kk", std::nullopt},
  });
}

TEST(IniReadTest, SecondBytesNeverReadAsSyntax) {
  CheckValues({
      {"] as second byte in a header", "[" ZO_KATA "]\r\nk=1", ZO_KATA, "k", "1"},
      {"] second byte, then the real ]", "[" ZO_KATA "x]y\r\nk=1", ZO_KATA "x", "k", "1"},
      {"[ as second byte starts no header", "[s]\r\n" ZE_KATA "t]=1\r\n", "s", ZE_KATA "t]", "1"},
      {"\\ as second byte", "[" HYO "]\r\n" HYO "=1", HYO, HYO, "1"},
      {"second byte a is not folded to A", "[" A_KATA "]\r\nk=1", DI_KATA, "k", std::nullopt},
      {"second byte A is not folded", "[s]\r\n" DI_KATA "=1", "s", A_KATA, std::nullopt},
  });
}

TEST(IniReadTest, OnlyTheFirstSectionAndFirstKeyAreSearched) {
  CheckValues({
      {"first key", "[s]\r\nk=1\r\nK=2", "s", "k", "1"},
      {"key only in a later section of that name", "[s]\r\na=1\r\n[S]\r\nk=2", "s", "k",
       std::nullopt},
      {"other sections between", "[t]\r\nk=0\r\n[s]\r\nk=1\r\n[s]\r\nk=2", "s", "k", "1"},
  });
}

TEST(IniReadTest, QuotesAroundTheValueRemoved) {
  CheckValues({
      {"double", "[s]\r\nk=\"a b\"", "s", "k", "a b"},
      {"single", "[s]\r\nk='a b'", "s", "k", "a b"},
      {"blanks outside", "[s]\r\nk= \"a\" ", "s", "k", "a"},
      {"blanks inside stay", "[s]\r\nk=\" a \"", "s", "k", " a "},
      {"only one pair", "[s]\r\nk=\"\"a\"\"", "s", "k", "\"a\""},
      {"unequal quotes", "[s]\r\nk=\"a'", "s", "k", "\"a'"},
      {"one quote", "[s]\r\nk=\"", "s", "k", "\""},
      {"empty pair", "[s]\r\nk=''", "s", "k", ""},
      {"not around the whole value", "[s]\r\nk=\"a\" b", "s", "k", "\"a\" b"},
  });
}

// A buffer of `size` bytes filled with '#', and four more guard bytes, so that bytes the call did
// not write, and any write past `size`, are seen.
struct Buffer {
  explicit Buffer(size_t size) : size(size), bytes(size + 4, '#') {}
  char* data() { return bytes.data(); }
  std::string Start(size_t n) const { return bytes.substr(0, n); }
  bool GuardIntact() const { return bytes.substr(size) == "####"; }
  size_t size;
  std::string bytes;
};

TEST(IniReadTest, StringCopyRespectsSize) {
  struct Case {
    const char* label;
    std::string value;
    uint32_t size;
    uint32_t count;
    std::string written;  // the start of the buffer afterwards ('#': not written)
  } cases[] = {
      {"fits", "abc", 8, 3, "abc\0#"s},
      {"exactly", "abc", 4, 3, "abc\0"s},
      {"cut to size-1", "abcdef", 4, 3, "abc\0"s},
      {"size 1", "abc", 1, 0, "\0"s},
      {"size 0 leaves the buffer alone", "abc", 0, 0, ""},
      {"double-byte fits", HYO HYO, 5, 4, HYO HYO "\0"s},
      {"double-byte not cut in half", HYO HYO, 4, 2, HYO "\0#"s},
      {"single-byte katakana cut anywhere", HALF_A HALF_A HALF_A, 3, 2, HALF_A HALF_A "\0"s},
  };
  for (const auto& c : cases) {
    Buffer buffer(c.size);
    EXPECT_EQ(CopyString(c.value, buffer.data(), c.size), c.count) << c.label;
    EXPECT_EQ(buffer.Start(c.written.size()), c.written) << c.label;
    EXPECT_TRUE(buffer.GuardIntact()) << c.label;
  }
}

enum class ListKind { kSections, kKeys, kSection };

// A key list of a missing section writes nothing and gives 999 here.
uint32_t List(ListKind kind, std::string_view text, const char* section, char* buffer,
              uint32_t size) {
  switch (kind) {
    case ListKind::kSections:
      return ListSectionNames(text, buffer, size);
    case ListKind::kKeys:
      return ListKeyNames(text, section, buffer, size).value_or(999);
    case ListKind::kSection:
      return ListSection(text, section, buffer, size);
  }
  return 0;
}

TEST(IniReadTest, ListsOfNamesAndEntries) {
  const std::string text =
      "x=0\r\n[a]\r\n k = \"1\" \r\n;c=9\r\n\r\n line two \r\nk=2\r\n=e\r\n[ b "
      "]z\r\n[A]\r\nq=1\r\n[]";
  struct Case {
    const char* label;
    ListKind kind;
    const char* section;
    uint32_t size;
    uint32_t count;
    std::string written;  // the start of the buffer afterwards ('#': not written)
    std::optional<std::string> file = std::nullopt;  // the text listed, when not the one above
  } cases[] = {
      {"section names, [] last", ListKind::kSections, nullptr, 20, 7, "a\0b\0A\0\0\0#"s},
      {"key names of the first match", ListKind::kKeys, "A", 20, 5, "k\0k\0\0\0#"s},
      {"section entries", ListKind::kSection, "a", 40, 22, "k=\"1\"\0line two\0k=2\0=e\0\0#"s},
      {"missing section: no key list", ListKind::kKeys, "zz", 8, 999, "#"s},
      {"missing section: no entries, two NULs", ListKind::kSection, "zz", 8, 0, "\0\0#"s},
      {"empty section: no entries, two NULs", ListKind::kSection, "b", 8, 0, "\0\0#"s},
      {"empty section: no keys", ListKind::kKeys, "b", 8, 0, "\0#"s},
      // A list that just fits is cut: in the published conformance tests of the profile functions,
      // as they pass on Windows, the 27-byte list of three section names with nSize 28 returns 26;
      // the three lists share that rule (wincompare case list.exact-fit).
      {"names fit with a byte to spare", ListKind::kSections, nullptr, 9, 7, "a\0b\0A\0\0\0#"s},
      {"names that fit exactly are cut", ListKind::kSections, nullptr, 8, 6, "a\0b\0A\0\0\0"s},
      {"keys that fit exactly are cut", ListKind::kKeys, "A", 6, 4, "k\0k\0\0\0"s},
      {"entries that fit exactly are cut", ListKind::kSection, "a", 23, 21,
       "k=\"1\"\0line two\0k=2\0=e\0\0"s},
      // A NUL-only line is blank: in the same published tests, as they pass on Windows, [section3],
      // =val5 and a line holding only the file's terminating NUL list as =val5 and return 6.
      {"NUL-only last line is no entry", ListKind::kSection, "section3", 16, 6, "=val5\0\0#"s,
       "[section3]\r\n=val5\r\n\0"s},
      {"NUL-only line between entries is no entry", ListKind::kSection, "s", 16, 8,
       "a=1\0b=2\0\0#"s, "[s]\r\na=1\r\n\0\r\nb=2\r\n \0\t\0\r\n"s},
      {"NUL then text is an entry", ListKind::kSection, "s", 16, 7, "\0x\0a=1\0\0#"s,
       "[s]\r\n\0x\r\na=1"s},
      {"one short: size-2, two NULs", ListKind::kSections, nullptr, 7, 5, "a\0b\0A\0\0"s},
      {"cut inside a name", ListKind::kSection, "a", 6, 4, "k=\"1\0\0"s},
      {"size 2", ListKind::kSections, nullptr, 2, 0, "\0\0"s},
      {"size 1, empty list", ListKind::kSection, "b", 1, 0, "\0"s},
      {"size 1", ListKind::kSections, nullptr, 1, 0, "\0"s},
      {"size 0", ListKind::kSections, nullptr, 0, 0, ""s},
  };
  for (const auto& c : cases) {
    Buffer buffer(c.size);
    EXPECT_EQ(List(c.kind, c.file.value_or(text), c.section, buffer.data(), c.size), c.count)
        << c.label;
    EXPECT_EQ(buffer.Start(c.written.size()), c.written) << c.label;
    EXPECT_TRUE(buffer.GuardIntact()) << c.label;
  }
}

TEST(IniReadTest, ListCutNeverSplitsADoubleByteCharacter) {
  const std::string text = "[" HYO HYO "]\r\n";  // names: 95 5C 95 5C NUL
  struct Case {
    uint32_t size;
    uint32_t count;
    std::string written;
  } cases[] = {
      {7, 5, HYO HYO "\0\0"s},  // fits with a byte to spare
      {6, 4, HYO HYO "\0\0"s},  // fits exactly: cut, though nothing is lost
      {5, 3, HYO "\0\0\0"s},    // the cut at 3 would split the second 表
      {4, 2, HYO "\0\0"s},      // the cut at 2 falls between characters
      {3, 1, "\0\0\0"s},        // the cut at 1 would split the first
  };
  for (const auto& c : cases) {
    Buffer buffer(c.size);
    EXPECT_EQ(ListSectionNames(text, buffer.data(), c.size), c.count) << c.size;
    EXPECT_EQ(buffer.Start(c.written.size()), c.written) << c.size;
    EXPECT_TRUE(buffer.GuardIntact()) << c.size;
  }
}

TEST(IniReadTest, IntegersAsWindowsReadsThem) {
  struct Case {
    const char* value;
    uint32_t result;
  } cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-1", 4294967295u},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"0x1A", 26},
      {"0x1a", 26},
      // Lower-case prefixes only: Windows' documentation of RtlCharToInteger and its published
      // conformance tests name the lower-case prefixes only; a capital one ends the number at its
      // 0.
      {"0X1A", 0},
      {"0X1a", 0},
      {"0O17", 0},
      {"0B101", 0},
      {"-0X10", 0},
      {"7X1", 7},
      {"-0x10", 4294967280u},
      {"0xZ", 0},
      {"0o17", 15},
      {"0b101", 5},
      {"0b2", 0},
      {"08", 8},
      {"1.9", 1},
      // Control characters before the number are skipped: the published conformance tests of
      // RtlCharToInteger, as they pass on Windows, read "\001\002\003\00411" as 11 and
      // "\011\012\013\01413" as 13 (every byte 1 to 32 skipped), and those of GetPrivateProfileInt
      // match that conversion row for row (wrap-around, "+1", "42A...").
      {" 5", 5},
      {"\x01\x02"
       "12",
       12},
      {"\f"
       "34",
       34},
      {"\x1F\x20-7", 4294967289u},
      {"\x7F"
       "5",
       0},
      {"\x81"
       "5",
       0},
      {"4294967296", 0},
      {"4294967297", 1},
      {"0x1FFFFFFFF", 4294967295u},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt(c.value), c.result) << c.value;
}

}  // namespace
}  // namespace morvale::ini
