#include "ini/header_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cp932/convert.h"
#include "ini/name.h"
#include "ini/scan.h"
#include "ini/search_width_test_util.h"
#include "unicode/upper_case.h"

namespace morvale::ini {
namespace {

HeaderFilter FilterFor(const std::optional<std::string>& name) {
  return name ? HeaderFilter::ForName(*name) : HeaderFilter();
}

TEST(IniHeaderSearchTest, FindsTheFirstHeaderLineThatMayCarryTheName) {
  const std::string filler(200, 'x');
  const std::string far = filler + "\r\n" + filler + "\r\n[s]\r\n" + filler + "\r\n[t]";
  // Before and after a case, so that the vector loops run over it.
  const std::string pad = filler + "\r\n";
  const std::string after = "\r\n" + filler;
  // Enough lines (about 1.9 KB) for each vector loop to find the text crowded and switch tests.
  std::string paths;
  for (int i = 0; i < 80; ++i)
    paths += "File=C:\\DATA\\F1234" + std::to_string(i % 10) + ".DAT\r\n";
  const std::string long_name = std::string(90, 'u') + "nit";
  struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> name;  // nullopt: any header
    size_t expected;
  };
  const Case cases[] = {
      {"header first", "[s]\r\n", std::nullopt, 0},
      {"after blanks, the line's start", "a=1\r\n \t\v[s]\r\n", std::nullopt, 5},
      {"[ as second byte (ゼ) starts no header", "\x83[t]\r\n", std::nullopt, kNone},
      {"[ as second byte before a line break", "k=\x81[\r\n", "t", kNone},
      {"[ inside a line", "x[t]\r\n", "t", kNone},
      {"blank after [", "[ t]\r\n", "t", 0},
      {"tab after [", "[\tt]\r\n", "t", 0},
      {"either case of a letter", "[TAIL]\r\n", "tail", 0},
      {"other first letters passed over", "[s]\r\n[u]\r\n[t]\r\n", "t", 10},
      {"first byte that is no letter", "[2]\r\n[1x]\r\n", "1x", 5},
      {"[ is no letter to fold", "[{]\r\n[[]\r\n", "[", 5},
      {"lone CR ends a line", "a\r[t]", "t", 2},
      {"lone LF ends a line", "a\n [t]", "t", 2},
      {"[ as the last byte", "a\r\n[", std::nullopt, 3},
      {"[ as the last byte, for a name: an empty name", "a\r\n[", "t", kNone},
      {"the name as the last bytes", "a\r\n[t", "t", 3},
      {"non-ASCII first byte: every header", "[s]\r\n[\x95\x5C]", "\x95\x5C", 0},
      {"empty name: every header", "x\r\n[s]", "", 3},
      {"far on, past a header of another name", far, "t", far.rfind("[t]")},
      {"names that only start alike passed over", "[Tail1]\r\n[tails]\r\n[TAIL]", "tail", 18},
      {"name ended by a blank", "[tailx]\r\n[tail ]", "tail", 9},
      {"name ended by a line break", "[tailx]\r\n[tail\r\n", "tail", 9},
      {"name ended by the end of the text", "[tailx]\r\n[tail", "tail", 9},
      {"far on, past lookalikes", far + "\r\n[tail0]\r\n" + filler + "\r\n[tail]", "tail",
       far.size() + 11 + filler.size() + 2},
      {"a header's name that only ends alike", "[xtail]\r\n[Xtail]\r\n[TAIL]", "tail", 18},
      // Shift_JIS second bytes equal to '[', ']' or the name's last byte.
      {"[ as a second byte right before the name", "\x83[tail]\r\n", "tail", kNone},
      {"[ as a second byte inside a header, before the name", "[\x83[tail]\r\n[tail]", "tail", 10},
      {"] as a second byte before the name", "[\x83]tail]\r\n[tail]", "tail", 10},
      {"] as a second byte after the name", "[tail\x83]]\r\n[tail]", "tail", 10},
      {"the name's last byte as a second byte", "[tai\x83l]\r\n[tail]", "tail", 9},
      {"the name's bytes after a lead byte", "[\x83tail]\r\n[tail]", "tail", 9},
      {"none", filler + "[t]\r\n" + filler, "t", kNone},
      // Far on, where the vector loops narrow the name's last bytes by where it would begin.
      {"past dense paths that end in the name's last letter", pad + paths + "[Unit]" + after,
       "unit", pad.size() + paths.size()},
      {"past dense paths, a blank between [ and the name", pad + paths + "[ Unit]" + after, "unit",
       pad.size() + paths.size()},
      {"past dense paths, a tab between [ and the name", pad + paths + "[\tUnit]" + after, "unit",
       pad.size() + paths.size()},
      {"past dense paths, blanks between [ and the name", pad + paths + "[ \t Unit]" + after,
       "unit", pad.size() + paths.size()},
      {"past dense paths, a vertical tab between [ and the name", pad + paths + "[\vUnit]" + after,
       "unit", pad.size() + paths.size()},
      {"past dense paths, blanks after the name", pad + paths + "[Unit 3]\r\n[Unit \t]" + after,
       "unit", pad.size() + paths.size() + 10},
      {"past dense paths, a blank and a line break after the name",
       pad + paths + "[Unit 3]\r\n[Unit \r\n" + after, "unit", pad.size() + paths.size() + 10},
      {"past dense paths, lookalikes passed over",
       pad + paths + "[Unit0001]\r\n[\x81[Unit]\r\n[Unit 2]\r\n[UNIT]" + after, "unit",
       pad.size() + paths.size() + 32},
      {"a name that holds ] names no header", "[a]]\r\n[a]b]\r\n[a]", "a]", kNone},
      {"lookalikes that hold the name whole passed over",
       pad + "[Unit 2]\r\n[Unit\x01]\r\n[Unit]x]" + after, "unit", pad.size() + 19},
      {"blanks between [ and the name", pad + "[ \tUnit]\r\n" + after, "unit", pad.size()},
      {"blanks before [", pad + " \t[Unit]" + after, "unit", pad.size()},
      {"the name after a byte that no header holds there",
       pad + "a=xUnit\r\nb= Unit\r\n[Unit]" + after, "unit", pad.size() + 18},
      {"the name after [ as a second byte (0x81 0x5B)", pad + "\x81[Unit]\r\n[Unit]" + after,
       "unit", pad.size() + 9},
      {"the name's first byte as a second byte", pad + "[\x83Unit]\r\n[Unit]" + after, "unit",
       pad.size() + 9},
      {"a name longer than a vector step", pad + "[" + long_name + "]" + after, long_name,
       pad.size()},
      {"a name longer than a step, after a lookalike",
       pad + "[x" + long_name + "]\r\n[" + long_name + after, long_name,
       pad.size() + long_name.size() + 5},
  };
  for (const Case& c : cases) {
    for (const SearchWidth width : kWidths) {
      EXPECT_EQ(FindHeaderLine(c.text, 0, FilterFor(c.name), width), c.expected)
          << c.label << " (" << WidthName(width) << ")";
    }
  }
}

// The header lines of `text` at or after `pos`, found line by line.
std::vector<size_t> HeadersLineByLine(std::string_view text) {
  std::vector<size_t> starts;
  ForEachSpan(text, 0, text.size(), [&](const LineSpan& span) {
    if (IsHeader(text, span)) starts.push_back(span.begin);
  });
  return starts;
}

// Texts of fragments that put '[' in every position a search may meet it: at line starts, after
// blanks, as a second byte, before blanks, line breaks, letters of both cases and high bytes, at
// every offset of the byte loops' steps.
std::string MixedText(uint32_t seed, size_t fragments) {
  static const char* const kFragments[] = {"[",
                                           "]",
                                           "[t",
                                           "[T",
                                           "[ta",
                                           "[s",
                                           " [",
                                           "\t[",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           "x",
                                           "\x83[",
                                           "\x81[",
                                           "[ ",
                                           "ail",
                                           "T",
                                           " ",
                                           "\x83[t",
                                           "=",
                                           "\x95\x5C",
                                           "\xB1",
                                           "[\r",
                                           "\v",
                                           "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
                                           "[tail]",
                                           "[TAIL ]",
                                           "\x01",
                                           "[tails]",
                                           "[tail",
                                           "[Tail\t]",
                                           "[tail\r",
                                           "[tai]",
                                           "\x83l",
                                           "[\x83[tail]",
                                           "[\x83]tail]",
                                           "l]",
                                           "ail ",
                                           "[xtail]"};
  return FragmentText(seed, fragments, kFragments);
}

// Texts as dense as system files get with what a search for [Unit] meets: paths, codes and words
// that end in its last letter before a line break, its first letter where a name would begin
// after other bytes, Shift_JIS second bytes equal to its bytes or '[', and lookalike headers.
std::string DenseText(uint32_t seed, size_t fragments) {
  static const char* const kFragments[] = {"C:\\DATA\\F12345.DAT",
                                           "\r\n",
                                           "Unit",
                                           "UNIT",
                                           "[Unit]",
                                           "[ Unit ]",
                                           "[Unit 2]",
                                           "[Unit0001]",
                                           "= Unit",
                                           "=Unit",
                                           " ",
                                           "\t",
                                           "\x81[",
                                           "\x83T",
                                           "\x83t",
                                           "\x83U",
                                           "[",
                                           "T",
                                           "t",
                                           "u",
                                           "U",
                                           "]",
                                           "\x81[Unit]",
                                           "x",
                                           "Code=UT-0512-T",
                                           "\n",
                                           "\r",
                                           "Kind=Unit\r\n",
                                           "[\x83Unit]",
                                           "nit"};
  return FragmentText(seed, fragments, kFragments);
}

TEST(IniHeaderSearchTest, AgreesWithALineByLineWalkFromEveryLineStart) {
  struct Family {
    std::string (*make)(uint32_t seed, size_t fragments);
    std::vector<std::string> names;
  };
  const Family families[] = {{MixedText, {"tail", "T", "s", "[", "\x95\x5C", "tai]", "l]"}},
                             {DenseText, {"Unit", "t", "nit", "Un", "Unit]"}}};
  for (const Family& family : families) {
    const std::vector<std::string>& names = family.names;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      const std::string text = family.make(seed, 20 + seed * 7);
      const std::vector<size_t> headers = HeadersLineByLine(text);
      for (const size_t pos : LineStarts(text)) {
        auto first_at_or_after = [&](auto&& keep) {
          for (const size_t start : headers) {
            if (start >= pos && keep(start)) return start;
          }
          return kNone;
        };
        for (const SearchWidth width : kWidths) {
          const std::string label = "seed " + std::to_string(seed) + " pos " + std::to_string(pos) +
                                    " " + WidthName(width);
          EXPECT_EQ(FindHeaderLine(text, pos, {}, width),
                    first_at_or_after([](size_t) { return true; }))
              << label;
          for (const std::string& name : names) {
            const IniName wanted(name);
            const size_t found = FindHeaderLine(text, pos, HeaderFilter::ForName(name), width);
            const size_t own = first_at_or_after([&](size_t start) {
              return wanted.Matches(ClassifyLine(text, ScanLine(text, start)).name);
            });
            // An ASCII name's search stops only at its own headers; another may stop at others.
            if (HeaderFilter::ForName(name).ascii()) {
              EXPECT_EQ(found, own) << label << " name " << name;
            }
            EXPECT_LE(found, own) << label << " name " << name;
            if (found != kNone) {
              EXPECT_EQ(found, first_at_or_after([&](size_t start) { return start >= found; }))
                  << label << " name " << name;
            }
          }
        }
      }
    }
  }
}

// A named search looks only for ASCII first bytes: it relies on no character of code page 932
// outside ASCII upper-casing into ASCII (Unicode has such letters, as U+0131 and U+017F, but the
// code page holds none of them).
TEST(IniHeaderSearchTest, NoCodePageCharacterOutsideAsciiUpperCasesIntoIt) {
  int checked = 0;
  auto check = [&](const std::string& bytes) {
    const std::u16string text = DecodeCp932(bytes);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(UpperCase(text.front()), 0x80) << std::hex << static_cast<int>(bytes[0] & 0xFF);
    ++checked;
  };
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    check(std::string(1, static_cast<char>(lead)));
    for (unsigned trail = 0x01; trail <= 0xFF; ++trail) {
      check(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  EXPECT_EQ(checked, 128 * 256);
}

}  // namespace
}  // namespace morvale::ini
