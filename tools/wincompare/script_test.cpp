#include "tools/wincompare/script.h"

#include <gtest/gtest.h>

namespace morvale::wincompare {
namespace {

struct SplitCase {
  const char* line;
  std::vector<Arg> args;
};

TEST(ScriptTest, SplitsWordsOfEveryForm) {
  const SplitCase cases[] = {
      {"gets s k ~ 64 a.ini",
       {{false, "gets"}, {false, "s"}, {false, "k"}, {true, ""}, {false, "64"}, {false, "a.ini"}}},
      {"  file\ta.ini \"[s]\\r\\nk=\\x83\\x5C\\n\"\r",
       {{false, "file"}, {false, "a.ini"}, {false, "[s]\r\nk=\x83\x5C\n"}}},
      {"\"\\0\\t\\v\\\\\\\"\"", {{false, std::string("\0\t\v\\\"", 5)}}},
      {"\"~\" \"\"", {{false, "~"}, {false, ""}}},
      {"u\"\\u30BDa\"", {{false, std::string("\xBD\x30\x61\x00", 4)}}},
      {"u\"\xE3\x82\xBD\"", {{false, "\xBD\x30"}}},
      {"u\"\\uD800\\uDC00\"", {{false, std::string("\x00\xD8\x00\xDC", 4)}}},
      {"u\"\xF0\x9F\x98\x80\"", {{false, std::string("\x3D\xD8\x00\xDE", 4)}}},
      {"x\"FF fe 5B 00\"", {{false, std::string("\xFF\xFE\x5B\x00", 4)}}},
      {"x\"\"", {{false, ""}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<Arg> args;
    std::string error;
    ASSERT_TRUE(SplitLine(c.line, &args, &error)) << c.line << ": " << error;
    ASSERT_EQ(args.size(), c.args.size()) << c.line;
    for (size_t i = 0; i < args.size(); ++i) {
      EXPECT_EQ(args[i].null, c.args[i].null) << c.line << " word " << i;
      EXPECT_EQ(Hex(args[i].bytes), Hex(c.args[i].bytes)) << c.line << " word " << i;
    }
  }
}

TEST(ScriptTest, RejectsMalformedWords) {
  const char* lines[] = {"\"abc",  "\"\\q\"", "\"\\x4\"", "\"\\u30BD\"",   "u\"\\u30B\"",
                         "x\"F\"", "x\"GG\"", "\"a\"b",   "u\"\xE3\x82\"", "\"tail\\"};
  for (const char* line : lines) {
    std::vector<Arg> args;
    std::string error;
    EXPECT_FALSE(SplitLine(line, &args, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(ScriptTest, HexOfBytesAndUnits) {
  EXPECT_EQ(Hex(std::string("\x00\x7F\x80\xFF", 4)), "007F80FF");
  EXPECT_EQ(Hex(""), "");
  EXPECT_EQ(HexUnits(u"\u30FB\u0041\uFFFF"), "30FB0041FFFF");
  EXPECT_EQ(UnitsFromLe(std::string("\xBD\x30\x41\x00\x7F", 5)), u"\u30BDA");
  EXPECT_EQ(LeFromUnits(u"\u30BDA"), std::string("\xBD\x30\x41\x00", 4));
}

TEST(ScriptTest, ParsesDecimalIntegersOnly) {
  const struct {
    Arg arg;
    bool ok;
    long long value;
  } cases[] = {
      {{false, "-12"}, true, -12}, {{false, "4096"}, true, 4096},
      {{false, "12a"}, false, 0},  {{false, ""}, false, 0},
      {{true, ""}, false, 0},      {{false, "99999999999999999999"}, false, 0},
  };
  for (const auto& c : cases) {
    long long value = 0;
    EXPECT_EQ(ParseInteger(c.arg, &value), c.ok) << c.arg.bytes;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.arg.bytes;
    }
  }
}

}  // namespace
}  // namespace morvale::wincompare
