#include "ini/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ini/name.h"

namespace morvale::ini {
namespace {

// The last entry of the section found line by line from its start.
std::optional<size_t> LastEntryForward(std::string_view text, const Section& section) {
  std::optional<size_t> last;
  ForEachSpan(text, section.header.next, section.body_end, [&](const LineSpan& span) {
    if (IsEntry(text, span)) last = span.begin;
  });
  return last;
}

TEST(IniScanTest, LastEntryOfEachKindOfSectionEnd) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<size_t> expected;  // where the last entry begins
  };
  const Case cases[] = {
      {"last line without a break", "[s]\r\na=1\r\nb=2", 10},
      {"last line with CRLF", "[s]\r\na=1\r\nb=2\r\n", 10},
      {"comments and blanks after it", "[s]\r\na=1\r\n; c\r\n\r\n  \r\n", 5},
      {"next header", "[s]\r\na=1\r\nb\r\n[t]\r\nc=1", 10},
      {"lone CR breaks", "[s]\ra=1\rb=2\r", 8},
      {"lone LF breaks", "[s]\na=1\nb=2\n;x\n", 8},
      {"lone CR then LF-only lines", "[s]\r\na=1\r\rb=2\n\n", 10},
      {"empty lines made of CR then LF", "[s]\r\na=1\n\r\n\r", 5},
      {"no entry", "[s]\r\n; c\r\n\r\n", std::nullopt},
      {"header as the last line", "[s]", std::nullopt},
      {"blank lines only", "[s]\r\n\r\n\r\n", std::nullopt},
      {"entry that is a blank-led line", "[s]\r\n  a=1\r\n", 5},
  };
  for (const Case& c : cases) {
    const auto section = FindSection(c.text, IniName("s"));
    ASSERT_TRUE(section) << c.label;
    const auto last = LastEntry(c.text, *section);
    ASSERT_EQ(last.has_value(), c.expected.has_value()) << c.label;
    if (last) {
      EXPECT_EQ(last->begin, *c.expected) << c.label;
    }
    EXPECT_EQ(c.expected, LastEntryForward(c.text, *section)) << c.label << " (forward)";
  }
}

// Random bodies of line breaks of every kind, blanks, comments, entries and headers.
TEST(IniScanTest, LastEntryAgreesWithAForwardWalk) {
  static const char* const kFragments[] = {"\r\n", "\r",  "\n", "a=1",      "b",      " ",   "\t",
                                           ";c",   "[t]", "=",  "\x83\x5C", "\r\r\n", "\n\r"};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    uint32_t state = seed;
    std::string text = seed % 2 == 0 ? "[s]\r\n" : "x\n[s]";
    const size_t fragments = 1 + seed % 23;
    for (size_t i = 0; i < fragments; ++i) {
      state = state * 1103515245u + 12345u;
      text += kFragments[(state >> 16) % std::size(kFragments)];
    }
    const auto section = FindSection(text, IniName("s"));
    ASSERT_TRUE(section) << "seed " << seed;
    const auto last = LastEntry(text, *section);
    const auto forward = LastEntryForward(text, *section);
    ASSERT_EQ(last.has_value(), forward.has_value()) << "seed " << seed;
    if (last) {
      EXPECT_EQ(last->begin, *forward) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace morvale::ini
