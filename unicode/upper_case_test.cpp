#include "unicode/upper_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwctype>

#include "unicode/upper_case_table.h"

namespace morvale {
namespace {

TEST(UpperCaseTest, AsciiAndBeyond) {
  struct Case {
    char16_t unit;
    char16_t upper;
  } cases[] = {
      {u'a', u'A'}, {u'z', u'Z'}, {u'A', u'A'}, {u'@', u'@'}, {u'{', u'{'}, {u'ｚ', u'Ｚ'},
      {u'ü', u'Ü'}, {u'α', u'Α'}, {u'я', u'Я'}, {u'ⅰ', u'Ⅰ'}, {u'ß', u'ß'}, {u'あ', u'あ'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(UpperCase(c.unit)), static_cast<unsigned>(c.upper))
        << std::hex << static_cast<unsigned>(c.unit);
  }
}

// The committed table is what the C library's C.UTF-8 towupper gives; regenerate it
// (CONTRIBUTING.md, "Generated tables") when this fails.
TEST(UpperCaseTest, TableMatchesTheCLibrary) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "C.UTF-8 locale missing";
  for (unsigned c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    // wint_t is 16 bits wide on Windows: compare as 32-bit code points.
    uint32_t expected = static_cast<uint32_t>(std::towupper(static_cast<wint_t>(c)));
    if (expected >= 0x10000) expected = c;
    ASSERT_EQ(static_cast<unsigned>(UpperCaseNonAscii(static_cast<char16_t>(c))), expected)
        << std::hex << c;
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace morvale
