#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "profile/private_profile.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/platform_quirks.h"
#include "testing/raised_by.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

namespace fs = std::filesystem;
using testing::RaisedBy;
using testing::TempDir;

// A profile aimed at `key` of section "s" in dir's "a.ini".
cPrivateProfile Aimed(const TempDir& dir, std::u16string key) {
  cPrivateProfile profile;
  profile.FileName(dir.WinPath("a.ini"));
  profile.SectionName(u"s");
  profile.KeyName(std::move(key));
  return profile;
}

// The key is missing, so GetInteger yields the integer default made from Default's text.
TEST(PrivateProfileReadTest, IntegerDefaults) {
  struct Case {
    std::optional<Variant> value;   // empty: Default never set
    std::optional<int32_t> result;  // empty: overflow
    const char* label;
  } cases[] = {
      {std::nullopt, 0, "never set"},
      {Variant(u"12abc"), 12, "12abc"},
      {Variant(u"  7"), 7, "two spaces, 7"},
      {Variant(2.5), 2, "2.5"},
      {Variant(3.5), 4, "3.5"},
      {Variant(-1.5), -2, "-1.5"},
      {Variant(u"abc"), 0, "abc"},
      {Variant(u"1e3"), 1000, "1e3"},
      {Variant(u"&HFFFF"), -1, "&HFFFF"},
      {Variant(u"&O17"), 15, "&O17"},
      {Variant(u""), 0, "empty text"},
      {Variant(42), 42, "integer 42"},
      {Variant(true), 0, "True"},  // its text "True" does not begin with a number
      {Variant(u"2147483647"), INT32_MAX, "2147483647"},
      {Variant(-2147483648.5), INT32_MIN, "-2147483648.5"},
      {Variant(u"1e10"), std::nullopt, "1e10"},
      {Variant(2147483647.5), std::nullopt, "2147483647.5"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("a.ini", "[s]\r\nother=5\r\n");
    cPrivateProfile profile = Aimed(dir, u"missing");
    if (c.value) profile.Default(*c.value);
    if (c.result) {
      EXPECT_EQ(profile.GetInteger(), *c.result) << c.label;
      EXPECT_EQ(profile.GetIntValue(), *c.result) << c.label;
    } else {
      EXPECT_EQ(RaisedBy([&] { (void)profile.GetInteger(); }), kErrOverflow) << c.label;
      EXPECT_EQ(RaisedBy([&] { (void)profile.GetIntValue(); }), kErrOverflow) << c.label;
    }
  }
}

// The default is made before the platform is called: a bad one raises even when the key exists,
// and nothing is read or created.
TEST(PrivateProfileReadTest, BadDefaultRaisesBeforeThePlatformCall) {
  struct Case {
    Variant value;
    int32_t error;
  } cases[] = {
      {Variant(u"1e10"), kErrOverflow},
      {Variant::Null(), kErrInvalidUseOfNull},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("a.ini", "[s]\r\nk=5\r\n");
    cPrivateProfile profile = Aimed(dir, u"k");
    profile.Default(c.value);
    EXPECT_EQ(RaisedBy([&] { (void)profile.GetInteger(); }), c.error) << c.error;
    profile.FileName(dir.WinPath("no\\such\\a.ini"));
    EXPECT_EQ(RaisedBy([&] { (void)profile.GetInteger(); }), c.error) << c.error;
    EXPECT_FALSE(fs::exists(dir.path() / "no")) << c.error;
  }
  // The Null conversion stops GetString too; an empty KeyName raises 17 first.
  TempDir dir;
  cPrivateProfile profile = Aimed(dir, u"k");
  profile.Default(Variant::Null());
  EXPECT_EQ(RaisedBy([&] { (void)profile.GetString(); }), kErrInvalidUseOfNull);
  profile.KeyName(u"");
  EXPECT_EQ(RaisedBy([&] { (void)profile.GetInteger(); }), kErrCantPerform);
}

TEST(PrivateProfileReadTest, IntegerOfAValue) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=1.10\r\nn=-12\r\n");
  cPrivateProfile profile = Aimed(dir, u"k");
  profile.Default(99);
  EXPECT_EQ(profile.GetInteger(), 1);
  profile.KeyName(u"n");
  EXPECT_EQ(profile.GetInteger(), -12);
}

// GetString gives the same text for both fills: the text before the platform's NUL.
TEST(PrivateProfileReadTest, StringForBothFillTypes) {
  const std::string a1023(1023, 'a');
  const std::string a1024(1024, 'a');
  const std::u16string dbcs511(511, u'消');  // 1022 bytes in the code page
  struct Case {
    const char* key;
    std::u16string value;
  } cases[] = {
      {"plain", u"abc"},
      {"empty", u""},
      {"inner", u"a b  c"},
      {"quoted_trailing", u"ab  "},
      {"quoted_leading", u"  ab"},
      {"sjis", u"消費税　１０％"},
      {"a1023", FromUtf8(a1023)},
      {"a1024", FromUtf8(a1023)},  // cut to the 1023 bytes that fit before the NUL
      {"dbcs1023", dbcs511 + u"x"},
      {"missing", u""},  // Default never set: the empty text
  };
  TempDir dir;
  dir.Write("a.ini",
            "[s]\r\nplain=abc\r\nempty=\r\ninner=a b  c\r\nquoted_trailing=\"ab  \"\r\n"
            "quoted_leading=\"  ab\"\r\nsjis=" +
                ToAnsi(u"消費税　１０％") + "\r\n" + "a1023=" + a1023 + "\r\na1024=" + a1024 +
                "\r\ndbcs1023=" + ToAnsi(dbcs511) + "x\r\n");
  for (const auto& c : cases) {
    for (const int32_t fill : {0, 1, -1}) {
      cPrivateProfile profile = Aimed(dir, FromUtf8(c.key));
      profile.FillType(fill);
      EXPECT_EQ(ToUtf8(profile.GetString()), ToUtf8(c.value)) << c.key << ", fill " << fill;
      EXPECT_EQ(ToUtf8(profile.GetStrValue()), ToUtf8(c.value)) << c.key << ", fill " << fill;
    }
  }
}

// A value of double-byte characters longer than the buffer comes back cut, the same for both
// fills, and never longer than what fits.
TEST(PrivateProfileReadTest, LongDoubleByteValueIsCut) {
  const std::u16string value(600, u'税');  // 1200 bytes
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=" + ToAnsi(value) + "\r\n");
  std::u16string results[2];
  for (const int32_t fill : {0, 1}) {
    cPrivateProfile profile = Aimed(dir, u"k");
    profile.FillType(fill);
    results[fill] = profile.GetString();
    EXPECT_EQ(results[fill].substr(0, 511), value.substr(0, 511)) << "fill " << fill;
    EXPECT_LE(ToAnsi(results[fill]).size(), 1023u) << "fill " << fill;
  }
  // wine cuts in UTF-16 units and leaves the first byte of the cut character in the buffer, which
  // a space fill then turns into a character of its own.
  if (!testing::RunningUnderWine()) {
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST(PrivateProfileReadTest, StringDefaults) {
  struct Case {
    Variant value;
    std::u16string text;
  } cases[] = {
      {Variant(), u""},           {Variant(5), u"5"},
      {Variant(2.5), u"2.5"},     {Variant(u"既定値"), u"既定値"},
      {Variant(false), u"False"}, {Variant::Date(2024, 1, 5), u"2024/01/05"},
  };
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=v\r\n");
  for (const auto& c : cases) {
    for (const int32_t fill : {0, 1}) {
      cPrivateProfile profile = Aimed(dir, u"missing");
      profile.Default(c.value);
      profile.FillType(fill);
      EXPECT_EQ(ToUtf8(profile.GetString()), ToUtf8(c.text)) << ToUtf8(c.text) << ", fill " << fill;
    }
  }
}

TEST(PrivateProfileReadTest, ReadsAfterDeleteSectionGiveDefaults) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=5\r\n[t]\r\nx=1\r\n");
  cPrivateProfile profile = Aimed(dir, u"k");
  profile.DeleteSectionName();
  profile.Default(7);
  EXPECT_EQ(profile.GetInteger(), 7);
  EXPECT_EQ(profile.GetString(), u"7");
  EXPECT_TRUE(profile.GetSectionValues().empty());
  EXPECT_EQ(dir.Read("a.ini"), "[t]\r\nx=1\r\n");
}

}  // namespace
}  // namespace morvale
