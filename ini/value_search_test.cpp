#include "ini/value_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ini/read.h"
#include "ini/search_width_test_util.h"

namespace morvale::ini {
namespace {

using namespace std::string_literals;

// The first length of `text` at which a search fed its growing prefixes, `step` bytes more each
// time, is settled; npos when none is.
size_t SettledAt(std::string_view text, std::string_view section, std::string_view key,
                 size_t step) {
  ValueSearch search(section, key);
  for (size_t n = 1;; n = std::min(n + step, text.size())) {
    if (search.Settled(text.substr(0, n))) return n;
    if (n == text.size()) return kNone;
  }
}

TEST(IniValueSearchTest, SettlesOnceTheLinesThatDecideAreWhole) {
  const std::string tail(300, 'x');
  struct Case {
    const char* label;
    std::string text;
    size_t expected;  // the first prefix that settles, npos for none
  };
  const Case cases[] = {
      {"the key's line break", "[s]\r\nk=1\r\n" + tail, 10},
      {"a CR settles with the byte after it", "[s]\r\nk=1\r" + tail, 10},
      {"a lone LF", "[s]\nk=1\n" + tail, 8},
      {"the next header's '[' ends the section", "[s]\r\na=1\r\n[t" + tail, 11},
      {"a header of another name first", "[t]\r\nk=2\r\n[s]\r\nk=1\r\n" + tail, 20},
      {"a second byte ']' ends no header line", "[s\x83]]\r\n[s]\r\nk=1\r\n" + tail, 17},
      {"the key at the end, without a line break", "[s]\r\nk=1", kNone},
      {"no section", "[t]\r\nk=1\r\n" + tail, kNone},
      {"a UTF-16LE file", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0"s + tail, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettledAt(c.text, "s", "k", 1), c.expected) << c.label;
  }
  // A whole section settles at the next header's '['.
  ValueSearch section = ValueSearch::ForSection("s");
  const std::string text = "[t]\r\n[s]\r\na=1\r\n\r\n  [u]\r\nb=2";
  const size_t next = text.find("  [u]");
  EXPECT_FALSE(section.Settled(std::string_view(text).substr(0, next + 2)));
  EXPECT_TRUE(section.Settled(std::string_view(text).substr(0, next + 3)));
  EXPECT_EQ(section.body_begin(), 10u);
  EXPECT_EQ(section.body_end(), next);
}

// Texts of fragments that put line breaks, headers, keys and second bytes where a prefix may end.
std::string MixedText(uint32_t seed, size_t fragments) {
  static const char* const kFragments[] = {"[s]",
                                           "[S ]",
                                           "[t]",
                                           "[",
                                           "]",
                                           "k",
                                           "K",
                                           "k=",
                                           "=1",
                                           " ",
                                           "\t",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           "\x83[",
                                           "\x83]",
                                           "\x83k",
                                           "\x01",
                                           "key=v",
                                           "; k=1",
                                           "s",
                                           "x",
                                           "[s]\r\nk=2\r\n",
                                           "\"q\"",
                                           "\x95\x5C",
                                           "k =\t2 \r"};
  return FragmentText(seed, fragments, kFragments);
}

TEST(IniValueSearchTest, ASettledPrefixGivesTheWholeFilesAnswer) {
  int settled = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const std::string text = MixedText(seed, 10 + seed % 60);
    for (const char* key : {"k", "key"}) {
      const auto whole = FindValue(text, "s", key);
      for (const size_t step : {size_t{1}, size_t{7}}) {
        ValueSearch search("s", key);
        for (size_t n = 0; n <= text.size(); n += step) {
          const std::string_view read = std::string_view(text).substr(0, n);
          if (!search.Settled(read)) continue;
          ++settled;
          EXPECT_EQ(FindValue(read, "s", key), whole)
              << "seed " << seed << " key " << key << " read " << n << " of " << text.size();
          EXPECT_EQ(search.Value(read), whole)
              << "seed " << seed << " key " << key << " read " << n << " of " << text.size();
          break;
        }
        // Read to the end unsettled: the rest searched gives the whole file's answer too.
        search.Finish(text);
        EXPECT_EQ(search.Value(text), whole) << "seed " << seed << " key " << key << " at the end";
      }
    }
  }
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const std::string text = MixedText(seed, 10 + seed % 60);
    char whole[4096];
    const uint32_t whole_n = ListSection(text, "s", whole, sizeof whole);
    for (const size_t step : {size_t{1}, size_t{7}}) {
      ValueSearch search = ValueSearch::ForSection("s");
      for (size_t n = 0; n <= text.size(); n += step) {
        const std::string_view read = std::string_view(text).substr(0, n);
        if (!search.Settled(read)) continue;
        ++settled;
        char part[4096];
        const uint32_t part_n =
            ListSectionBody(read, search.body_begin(), search.body_end(), part, sizeof part);
        EXPECT_EQ(std::string_view(part, part_n), std::string_view(whole, whole_n))
            << "seed " << seed << " section read " << n << " of " << text.size();
        EXPECT_EQ(ListSection(read, "s", part, sizeof part), whole_n) << "seed " << seed;
        break;
      }
      search.Finish(text);
      char part[4096];
      const uint32_t part_n =
          search.has_section()
              ? ListSectionBody(text, search.body_begin(), search.body_end(), part, sizeof part)
              : ListSection(text, "s", part, sizeof part);
      EXPECT_EQ(std::string_view(part, part_n), std::string_view(whole, whole_n))
          << "seed " << seed << " section at the end";
    }
  }
  // The texts give the search many chances to settle early: it must take them.
  EXPECT_GT(settled, 600);
}

}  // namespace
}  // namespace morvale::ini
