#include "ini/utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cp932/convert.h"
#include "ini/read.h"
#include "ini/utf16_names.h"

namespace morvale::ini {
namespace {

using namespace std::string_literals;

#define FW_A "\x82\x60"  // Ａ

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
  const std::string ansi = Utf16Names(file).view();
  EXPECT_EQ(ansi, "[\x95\x5C]\r\n\x83\x4C\x81\x5B=\x92\x6C\r\n");
  EXPECT_EQ(FindValue(ansi, "\x95\x5C", "\x83\x4C\x81\x5B").value_or("missing"), "\x92\x6C");
  EXPECT_EQ(Utf16Names(Utf16File(u"[s]") + "x").view(), "[s]");  // an odd last byte is ignored
}

TEST(IniUtf16Test, WritesIntoAUtf16FileInUtf16) {
  // U+00FC and U+1F600 have no code page 932 form: the lines holding them must keep their bytes.
  const std::u16string other = u";über 😀\r\n";
  struct Case {
    const char* label;
    std::u16string before;
    std::function<Edit(std::string_view, const Utf16Names*)> edit;
    std::u16string after;
  } cases[] = {
      {"value replaced", u"[s]\r\n" + other + u"k=1\r\n" + other,
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "k", "\x92\x6C", n); },
       u"[s]\r\n" + other + u"k=値\r\n" + other},
      {"new key", u"[s]\r\nk=1\n" + other,
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "j", "2", n); },
       u"[s]\r\nk=1\nj=2\r\n" + other},
      {"new section at the end", other + u"[s]\rk=1",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "t", "j", "2", n); },
       other + u"[s]\rk=1\r\n[t]\r\nj=2\r\n"},
      {"section deleted", u"[s]\r\nk=1\r\n" + other + u"[t]\r\nj=2\r\n",
       [](std::string_view t, const Utf16Names* n) { return DeleteSection(t, "s", n); },
       other + u"[t]\r\nj=2\r\n"},
      {"a key spelt with a unit code page 932 lacks keeps it", u"[s]\r\n ı = 1\r\n",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "I", "2", n); },
       u"[s]\r\n ı = 2\r\n"},
      // Windows compares in UTF-16: u is not ü, ?? is not U+1F600 (their best-fit spellings).
      {"u is a new key beside ü", u"[s]\r\nü=1\r\n",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "u", "9", n); },
       u"[s]\r\nü=1\r\nu=9\r\n"},
      {"?? is a new key beside U+1F600", u"[s]\r\n😀=1\r\n",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "??", "2", n); },
       u"[s]\r\n😀=1\r\n?\?=2\r\n"},  // ?\? keeps the compiler from reading a trigraph
      {"[u] is a new section beside [ü]", u"[ü]\r\nk=1\r\n",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "u", "k", "2", n); },
       u"[ü]\r\nk=1\r\n[u]\r\nk=2\r\n"},
      {"full-width case folds per unit", u"[s]\r\nａ=1\r\n",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "S", FW_A, "2", n); },
       u"[s]\r\nａ=2\r\n"},
      {"empty file with only the mark", u"",
       [](std::string_view t, const Utf16Names* n) { return SetValue(t, "s", "k", "v", n); },
       u"[s]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    const std::string file = Utf16File(c.before);
    const Utf16Names names(file);
    const std::string& ansi = names.view();
    const auto written = ApplyToUtf16File(file, ansi, c.edit(ansi, &names));
    ASSERT_TRUE(written.has_value()) << c.label;
    EXPECT_EQ(*written, Utf16File(c.after)) << c.label;
  }
}

TEST(IniUtf16Test, NamesComparedInUtf16) {
  struct Case {
    const char* label;
    std::u16string file;
    const char* section;
    const char* key;    // null: the section's entries are listed
    std::string found;  // the value or the list; "missing" for no value
  } cases[] = {
      {"u does not find ü", u"[s]\r\nü=1\r\n", "s", "u", "missing"},
      {"?? does not find U+1F600", u"[s]\r\n😀=1\r\n", "s", "??", "missing"},
      {"s finds [ſ]: both upper-case to S", u"[ſ]\r\nk=1\r\n", "s", "k", "1"},
      {"I finds the key ı", u"[s]\r\nı=1\r\n", "s", "I", "1"},
      {"a name code page 932 holds", u"[表]\r\nキー=値\r\n", "\x95\x5C", "\x83\x4C\x81\x5B",
       "\x92\x6C"},
      {"full-width case folds", u"[ａ]\r\nk=1\r\n", FW_A, "K", "1"},
      {"entries of the section named in UTF-16", u"[ü]\r\na=1\r\n[u]\r\nb=2\r\n", "u", nullptr,
       "b=2\0"s},
  };
  for (const auto& c : cases) {
    const std::string file = Utf16File(c.file);
    const Utf16Names names(file);
    const std::string& view = names.view();
    if (c.key == nullptr) {
      std::string buffer(64, '#');
      const uint32_t n = ListSection(view, c.section, buffer.data(), 64, &names);
      EXPECT_EQ(buffer.substr(0, n), c.found) << c.label;
      continue;
    }
    const auto value = FindValue(view, c.section, c.key, &names);
    EXPECT_EQ(value ? std::string(*value) : "missing", c.found) << c.label;
  }
}

TEST(IniUtf16Test, UnitsBehindTheView) {
  // ü is one byte of the view (its best fit u), 😀 two ("??"), 表 two (a double-byte code).
  const Utf16Names names(Utf16File(u"[s]\r\nü😀表=1\r\n"));
  ASSERT_EQ(names.view(), "[s]\r\nu??\x95\x5C=1\r\n");
  EXPECT_EQ(names.UnitsOf(5, 6), u"ü");
  EXPECT_EQ(names.UnitsOf(6, 8), u"😀");
  EXPECT_EQ(names.UnitsOf(5, 10), u"ü😀表");
  EXPECT_EQ(names.UnitsOf(10, 10), u"");
}

TEST(IniUtf16Test, UnitsBehindTheViewFarIntoALongFile) {
  // Units of one view byte (a, ü as u), two (表) and surrogate halves ("?" each), mixed so that
  // where a unit's bytes start drifts from its index; thousands of them, far past the first.
  std::u16string text;
  for (size_t i = 0; text.size() < 5000; ++i)
    text += i % 3 == 0 ? u"a表" : i % 3 == 1 ? u"😀ü" : u"表";
  const std::string file = Utf16File(text);
  // Where each unit's bytes start in the view, each unit converted on its own.
  std::vector<size_t> starts;
  size_t offset = 0;
  for (const char16_t unit : text) {
    starts.push_back(offset);
    offset += EncodeCp932(std::u16string_view(&unit, 1)).size();
  }
  starts.push_back(offset);
  std::vector<char> bytes(file.begin(), file.end());
  const Utf16Names copied(file);
  const Utf16Names in_place = Utf16Names::OverBytes(bytes.data(), bytes.size());
  ASSERT_EQ(copied.view(), EncodeCp932(text));
  ASSERT_EQ(in_place.view(), copied.view());
  for (const size_t length : {size_t{0}, size_t{1}, size_t{3}, size_t{700}}) {
    for (size_t first = 0; first + length <= text.size(); first += 7) {
      const std::u16string_view want = std::u16string_view(text).substr(first, length);
      const size_t begin = starts[first];
      const size_t end = starts[first + length];
      ASSERT_EQ(copied.UnitsOf(begin, end), want) << "units " << first << "+" << length;
      ASSERT_EQ(in_place.UnitsOf(begin, end), want) << "units " << first << "+" << length;
    }
  }
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin())) << "the bytes changed";
}

TEST(IniUtf16Test, LongSplicesConvertAsOneText) {
  // New text is converted a piece at a time: wherever a piece ends, the result must be what the
  // whole text converts to.
  const std::string a(65535, 'a');
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"a double-byte character across the first piece's end", a + "\x95\x5C" + "b"},
      {"a lead byte before NUL at the piece's end", a + std::string("\x95\0b", 3)},
      {"a lead byte last", a + "\x95"},
      {"pieces of double-byte characters", std::string(300001, '\x95')},
      {"a pair of pieces exactly", std::string(131072, 'c')},
  };
  const std::string file = Utf16File(u"[s]\r\nk=1\r\n[t]\r\n");
  const Utf16Names names(file);
  for (const auto& c : cases) {
    const auto written = ApplyToUtf16File(file, names.view(), {Splice{5, 10, c.bytes}});
    ASSERT_TRUE(written.has_value()) << c.label;
    EXPECT_TRUE(*written == Utf16File(u"[s]\r\n" + DecodeCp932(c.bytes) + u"[t]\r\n")) << c.label;
  }
}

TEST(IniUtf16Test, SplicePointOffALineStartRefused) {
  const std::string file = Utf16File(u"[s]\r\nk=1\r\n");
  const std::string ansi = Utf16Names(file).view();
  EXPECT_FALSE(ApplyToUtf16File(file, ansi, {Splice{2, 3, "x"}}).has_value());
  EXPECT_FALSE(ApplyToUtf16File(file, "[s]\r\nk=1\n", {Splice{9, 9, "x"}}).has_value());
}

}  // namespace
}  // namespace morvale::ini
