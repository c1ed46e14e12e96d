#include "ini/utf16.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ini/read.h"

namespace morvale::ini {
namespace {

// A UTF-16LE file: the byte-order mark FF FE, then the units.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(IniUtf16Test, OnlyFfFeMarksAUtf16File) {
  EXPECT_TRUE(IsUtf16File("\xFF\xFE"));
  EXPECT_TRUE(IsUtf16File(Utf16File(u"[s]")));
  EXPECT_FALSE(IsUtf16File("\xFE\xFF\0[\0s\0]"));
  EXPECT_FALSE(IsUtf16File("\xEF\xBB\xBF[s]"));
  EXPECT_FALSE(IsUtf16File("\xFF"));
}

TEST(IniUtf16Test, Utf16FileReadAsCodePage932) {
  const std::string file = Utf16File(u"[表]\r\nキー=値\r\n");
  const std::string ansi = Utf16FileToAnsi(file);
  EXPECT_EQ(ansi, "[\x95\x5C]\r\n\x83\x4C\x81\x5B=\x92\x6C\r\n");
  EXPECT_EQ(FindValue(ansi, "\x95\x5C", "\x83\x4C\x81\x5B").value_or("missing"), "\x92\x6C");
  EXPECT_EQ(Utf16FileToAnsi(Utf16File(u"[s]") + "x"), "[s]");  // an odd last byte is ignored
}

TEST(IniUtf16Test, WritesIntoAUtf16FileInUtf16) {
  // U+00FC and U+1F600 have no code page 932 form: the lines holding them must keep their bytes.
  const std::u16string other = u";über 😀\r\n";
  struct Case {
    const char* label;
    std::u16string before;
    std::function<Edit(std::string_view)> edit;
    std::u16string after;
  } cases[] = {
      {"value replaced", u"[s]\r\n" + other + u"k=1\r\n" + other,
       [](std::string_view t) { return SetValue(t, "s", "k", "\x92\x6C"); },
       u"[s]\r\n" + other + u"k=値\r\n" + other},
      {"new key", u"[s]\r\nk=1\n" + other,
       [](std::string_view t) { return SetValue(t, "s", "j", "2"); },
       u"[s]\r\nk=1\nj=2\r\n" + other},
      {"new section at the end", other + u"[s]\rk=1",
       [](std::string_view t) { return SetValue(t, "t", "j", "2"); },
       other + u"[s]\rk=1\r\n[t]\r\nj=2\r\n"},
      {"section deleted", u"[s]\r\nk=1\r\n" + other + u"[t]\r\nj=2\r\n",
       [](std::string_view t) { return DeleteSection(t, "s"); }, other + u"[t]\r\nj=2\r\n"},
      {"key spelt with units code page 932 lacks keeps them", u"[s]\r\n kü 😀 = 1\r\n",
       [](std::string_view t) { return SetValue(t, "s", "ku ??", "2"); }, u"[s]\r\n kü 😀 = 2\r\n"},
      {"empty file with only the mark", u"",
       [](std::string_view t) { return SetValue(t, "s", "k", "v"); }, u"[s]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    const std::string file = Utf16File(c.before);
    const std::string ansi = Utf16FileToAnsi(file);
    const auto written = ApplyToUtf16File(file, ansi, c.edit(ansi));
    ASSERT_TRUE(written.has_value()) << c.label;
    EXPECT_EQ(*written, Utf16File(c.after)) << c.label;
  }
}

TEST(IniUtf16Test, SplicePointOffALineStartRefused) {
  const std::string file = Utf16File(u"[s]\r\nk=1\r\n");
  const std::string ansi = Utf16FileToAnsi(file);
  EXPECT_FALSE(ApplyToUtf16File(file, ansi, {Splice{2, 3, "x"}}).has_value());
  EXPECT_FALSE(ApplyToUtf16File(file, "[s]\r\nk=1\n", {Splice{9, 9, "x"}}).has_value());
}

}  // namespace
}  // namespace morvale::ini
