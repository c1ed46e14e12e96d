#include "ini/key_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ini/name.h"
#include "ini/scan.h"
#include "ini/search_width_test_util.h"

namespace morvale::ini {
namespace {

TEST(IniKeySearchTest, FiltersOnlyNamesThatStartWithPrintableAscii) {
  EXPECT_FALSE(KeyFilter::ForName(""));
  EXPECT_FALSE(KeyFilter::ForName("\x95\x5C"));
  EXPECT_FALSE(KeyFilter::ForName("\tkey"));
  const auto letter = KeyFilter::ForName("Key");
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->first(), 'k');
  EXPECT_EQ(letter->fold(), 0x20);
  ASSERT_TRUE(letter->ascii());
  EXPECT_EQ(letter->ascii()->bytes(), "Key");
  EXPECT_EQ(letter->ascii()->last(), 'y');
  EXPECT_EQ(letter->ascii()->last_fold(), 0x20);
  const auto digit = KeyFilter::ForName("1x");
  ASSERT_TRUE(digit);
  EXPECT_EQ(digit->first(), '1');
  EXPECT_EQ(digit->fold(), 0);
  EXPECT_EQ(KeyFilter::ForName("x1")->ascii()->last_fold(), 0);
  // A name with a byte outside printable ASCII further on may match other bytes: it is looked
  // for by its first byte only.
  EXPECT_FALSE(KeyFilter::ForName("k\x82\x60")->ascii());
  EXPECT_FALSE(KeyFilter::ForName("a b")->ascii());
  // A long ASCII name is looked for by its end like a short one.
  const std::string long_name(200, 'k');
  EXPECT_EQ(KeyFilter::ForName(long_name)->ascii()->bytes(), long_name);
}

TEST(IniKeySearchTest, FindsTheFirstLineThatMayHoldTheKeyOrIsAHeader) {
  const std::string filler(200, 'x');
  const std::string far = "a=1\r\n" + filler + "\r\n" + filler + "key2=1\r\n" + filler;
  // Before and after a case, so that the vector loops run over it.
  const std::string pad = filler + "\r\n";
  const std::string after = "\r\n" + filler;
  std::string paths;
  for (int i = 0; i < 20; ++i) paths += "Fax=C:\\FAX\\F1234" + std::to_string(i % 10) + ".TAX\r\n";
  const std::string long_name = std::string(90, 'e') + "xciseTax";
  struct Case {
    const char* label;
    std::string text;
    std::string name;
    size_t expected;
  };
  const Case cases[] = {
      {"key first", "key=1\r\n", "key", 0},
      {"either case", "a=1\r\nKEY=1\r\n", "key", 5},
      {"after blanks: the line's start", "a=1\r\n \t\vkey=1\r\n", "key", 5},
      {"blank before '='", "key \t=1\r\n", "key", 0},
      {"line without '='", "key\r\n", "key", 0},
      {"key as the last bytes", "a=1\r\nkey", "key", 5},
      {"a header ends the search", "a=1\r\n[s]\r\nkey=1\r\n", "key", 5},
      {"a header after blanks", "a=1\r\n  [s]\r\n", "key", 5},
      {"names that only start alike passed over", "keys=1\r\nkey2=1\r\nkey=1", "key", 16},
      {"names of the same length passed over", "kez=1\r\nkay=1\r\nKEY=1", "key", 14},
      {"key inside a line", "a=key=1\r\nb key=1\r\n", "key", kNone},
      {"key after a comment's semicolon", ";key=1\r\n; key=1\r\n", "key", kNone},
      {"[ inside a line", "a=[s]\r\nb [s]\r\n", "key", kNone},
      {"key as trail bytes (0x83 0x6B)", "\x83key=1\r\n", "key", kNone},
      {"lone CR ends a line", "a\rkey=1", "key", 2},
      {"lone LF ends a line", "a\n key=1", "key", 2},
      {"first byte that is no letter", "2=1\r\n1x=2\r\n", "1x", 5},
      {"far on, past lookalikes", far + "\r\nkey=1", "key", far.size() + 2},
      {"names that only end alike passed over", "akey=1\r\nA key=1\r\nKey=1", "key", 17},
      // Shift_JIS second bytes equal to '[' or the name's last byte.
      {"the name's last byte as a second byte", "ke\x83y=1\r\nkey=1", "key", 8},
      {"[ as a second byte at a line's start", "\x83[s]\r\nkey=1", "key", 6},
      {"none", filler + "key=1\r\n" + filler, "key", kNone},
      // Far on, where the vector loops narrow the name's last bytes by where it would begin.
      {"past keys that end alike",
       pad + "OldExciseTax=1\r\nTax=1\r\nFax=1\r\n ExciseTax =1" + after, "excisetax",
       pad.size() + 30},
      {"past a value that ends in the name", pad + "a= ExciseTax\r\nExciseTax=1" + after,
       "excisetax", pad.size() + 14},
      {"past the name after a lead byte",
       pad +
           "\x83"
           "ExciseTax=1\r\nExciseTax=1" +
           after,
       "excisetax", pad.size() + 14},
      {"a header past dense paths", pad + paths + "[Unit]" + after, "excisetax",
       pad.size() + paths.size()},
      {"past values that end in a word and the name",
       pad + "Note=Old ExciseTax\r\nNote=a\tExciseTax\r\n  ExciseTax=1" + after, "excisetax",
       pad.size() + 38},
      // The loops test a '[' where the name would begin: one inside the name's place comes
      // before the name's end.
      {"a header inside the place of a name that holds [",
       pad + "no eqxciseTax=second\r\n[\n[\x03" + after, "Exc[", pad.size() + 22},
      {"a name longer than a vector step", pad + paths + long_name + "=1" + after, long_name,
       pad.size() + paths.size()},
  };
  for (const Case& c : cases) {
    const auto filter = KeyFilter::ForName(c.name);
    ASSERT_TRUE(filter) << c.label;
    for (const SearchWidth width : kWidths) {
      EXPECT_EQ(FindKeyOrHeaderLine(c.text, 0, *filter, width), c.expected)
          << c.label << " (" << WidthName(width) << ")";
    }
  }
}

// Texts of fragments that put the key's first letter and '[' in every position a search may meet
// them: at line starts, after blanks, as second bytes, before '=', blanks, line breaks and other
// bytes, at every offset of the vector loops' steps.
std::string MixedText(uint32_t seed, size_t fragments) {
  static const char* const kFragments[] = {
      "k",      "K",        "key",   "KEY",   "keys",
      "key2",   "=",        "=1",    " ",     "\t",
      "\v",     "\r\n",     "\r",    "\n",    "[",
      "[s]",    "\x83k",    "\x81[", "\x83K", ";",
      "x",      "\x95\x5C", "\x01",  "\f",    "key\r\n",
      " key =", "ke",       "kez=",  "kay =", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
      "\x83y",  "y=",       "ey",    "akey=", "\x83[k"};
  return FragmentText(seed, fragments, kFragments);
}

// Texts as dense as system files get with what a search for ExciseTax meets: keys and values that
// end in its last letter before '=' or a line break, lookalike keys, its first letter where a name
// would begin after other bytes, and Shift_JIS second bytes equal to its bytes or '['.
std::string DenseText(uint32_t seed, size_t fragments) {
  static const char* const kFragments[] = {"C:\\TAX\\BOX",
                                           "ExciseTax",
                                           "OldExciseTax",
                                           "=",
                                           "=1",
                                           " ",
                                           "\r\n",
                                           "Tax",
                                           "x",
                                           "X",
                                           "E",
                                           "e",
                                           "\x83x",
                                           "\x83X",
                                           "\x83\x45",
                                           "[",
                                           "[Unit]",
                                           "\x81[",
                                           "\t",
                                           "\n",
                                           "ExciseTaxNote",
                                           "Fax=",
                                           "\r",
                                           " ExciseTax =",
                                           "xcise",
                                           "Old",
                                           "\x81[E"};
  return FragmentText(seed, fragments, kFragments);
}

// The first key line named `name` from `pos` to the next header, found line by line; when there is
// none, *stop is that header's start or the end of the text.
std::optional<size_t> KeyLineByLine(std::string_view text, size_t pos, const IniName& name,
                                    size_t* stop) {
  while (pos < text.size()) {
    const LineSpan span = ScanLine(text, pos);
    if (IsHeader(text, span)) {
      *stop = span.begin;
      return std::nullopt;
    }
    const Line line = ClassifyLine(text, span);
    if (line.kind == LineKind::kKey && name.Matches(line.name)) return line.begin;
    pos = span.next;
  }
  *stop = text.size();
  return std::nullopt;
}

TEST(IniKeySearchTest, AgreesWithALineByLineWalkFromEveryLineStart) {
  struct Family {
    std::string (*make)(uint32_t seed, size_t fragments);
    std::vector<std::string> names;
  };
  const Family families[] = {
      {MixedText, {"key", "K", "keys", "1x", "\x95\x5C", "k\x82\x60", "ke["}},
      {DenseText,
       // The last name is longer than the shorter texts: the loops then
       // have no whole step to test.
       {"ExciseTax", "OldExciseTax", "x", "Tax", std::string(600, 'x')}}};
  for (const Family& family : families) {
    const std::vector<std::string>& names = family.names;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      const std::string text = family.make(seed, 20 + seed * 7);
      for (const size_t pos : LineStarts(text)) {
        for (const std::string& name : names) {
          const IniName wanted(name);
          const std::string label =
              "seed " + std::to_string(seed) + " pos " + std::to_string(pos) + " name " + name;
          size_t stop_line_by_line = kNone;
          const auto line_by_line = KeyLineByLine(text, pos, wanted, &stop_line_by_line);
          size_t stop_found = kNone;
          const auto found = FindKeyBeforeNextHeader(text, pos, wanted, &stop_found);
          ASSERT_EQ(found.has_value(), line_by_line.has_value()) << label;
          if (found) {
            EXPECT_EQ(found->begin, *line_by_line) << label;
          } else {
            EXPECT_EQ(stop_found, stop_line_by_line) << label << ": where the section ends";
          }
          // Each width stops only at line starts, never past the line the walk finds.
          const auto filter = KeyFilter::ForName(name);
          if (!filter) continue;
          for (const SearchWidth width : kWidths) {
            const size_t stop = FindKeyOrHeaderLine(text, pos, *filter, width);
            if (line_by_line) {
              EXPECT_LE(stop, *line_by_line) << label << " " << WidthName(width);
            }
            if (stop != kNone) {
              EXPECT_TRUE(stop == pos || text[stop - 1] == '\n' || text[stop - 1] == '\r')
                  << label << " " << WidthName(width) << " stop " << stop;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace morvale::ini
