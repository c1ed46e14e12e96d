/*
 * Feeds short literal texts and mismatch lists through parsing, covering, sorting and wording, and
 * checks the exact results. Each test builds its own input, so no state passes between them. The
 * sorting test reaches Cover through Add and sees its counts through Stale, and it relies on
 * ParseResults for its input.
 */
#include "tools/wincompare/compare.h"

#include <gtest/gtest.h>

namespace morvale::wincompare {
namespace {

TEST(CompareTest, ParsesResultLines) {
  const auto results = ParseResults("a:1 gets ret=1 buf=00\r\n\nw2m:0041 41\nm2w:FF \nlone\n");
  // The empty line yields nothing, so five lines give four results, and the CR must not end up in
  // the first value.
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].key, "a:1");
  EXPECT_EQ(results[0].value, "gets ret=1 buf=00");
  EXPECT_EQ(results[2].key, "m2w:FF");
  EXPECT_EQ(results[2].value, "");
  EXPECT_EQ(results[3].key, "lone");
}

TEST(CompareTest, ParsesListedEntries) {
  const auto listed = ParseListed(
      "# Title\n\n- `int.octal` — wine reads 0o as zero\n  - `nested` no\n"
      "- plain item\n- `w2m:2014-2016`: dash\n- `` empty\n- `a:1`, `b` `c:2-3` — shared\n");
  // Three items give five entries, as the last one holds three that share a reason. The title, the
  // indented item, the plain item and the one with empty back quotes give none.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0].entry, "int.octal");
  EXPECT_EQ(listed[0].reason, "wine reads 0o as zero");
  EXPECT_EQ(listed[1].entry, "w2m:2014-2016");
  EXPECT_EQ(listed[1].reason, "dash");
  EXPECT_EQ(listed[2].entry, "a:1");
  EXPECT_EQ(listed[3].entry, "b");
  EXPECT_EQ(listed[4].entry, "c:2-3");
  EXPECT_EQ(listed[4].reason, "shared");
}

TEST(CompareTest, EntriesCoverTheirKeys) {
  // A range whose ends differ in width, "m2w:80-A0FF", covers nothing, not even 90, which lies
  // between them in value.
  const struct {
    const char* entry;
    const char* key;
    bool covers;
  } cases[] = {
      {"int.octal", "int.octal:1", true},    {"int.octal", "int.octal:12", true},
      {"int.octal", "int.octalx:1", false},  {"int.octal", "int.octal", false},
      {"int", "int.octal:1", false},         {"int.octal:2", "int.octal:2", true},
      {"int.octal:2", "int.octal:1", false}, {"w2m:2014", "w2m:2014", true},
      {"w2m:2014", "w2m:2015", false},       {"w2m:2014-2016", "w2m:2015", true},
      {"w2m:2014-2016", "w2m:2016", true},   {"w2m:2014-2016", "w2m:2017", false},
      {"w2m:2014-2016", "m2w:2015", false},  {"m2w:8540-86FF", "m2w:85", false},
      {"m2w:80-A0", "m2w:9F", true},         {"m2w:80-A0", "m2w:009F", false},
      {"m2w:80-A0FF", "m2w:90", false},      {"read.x:2-5", "read.x:2", true},
      {"read.x:2-5", "read.x:5", true},      {"read.x:2-5", "read.x:6", false},
      {"read.x:2-5", "read.x:1", false},     {"read.x:2-5", "read.y:3", false},
      {"read.x:2-5", "read.xy:3", false},    {"read.x:2-", "read.x:3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Covers(c.entry, c.key), c.covers) << c.entry << " / " << c.key;
  }
}

TEST(CompareTest, SortsMismatchesAndFindsStaleEntries) {
  Comparison comparison({{"b", "why b"}, {"w2m:2014", "why"}, {"gone", "no longer differs"}});
  comparison.Add(ParseResults("a:1 x\na:2 y\nb:1 p\nw2m:2014 3F\nw2m:2015 3F\nc:1 error bad\n"),
                 ParseResults("a:1 x\na:2 z\nb:1 q\nw2m:2014 815C\nw2m:2015 3F\nd:1 extra\n"));
  EXPECT_EQ(comparison.compared(), 2u);  // a:1, w2m:2015
  // b:1 and w2m:2014 differ as well, but the list covers them and they land in listed(). d:1 comes
  // last because keys that only ours gave follow wine's.
  ASSERT_EQ(comparison.unlisted().size(), 3u);
  EXPECT_EQ(comparison.unlisted()[0].key, "a:2");
  EXPECT_EQ(comparison.unlisted()[1].key, "c:1");
  EXPECT_EQ(comparison.unlisted()[1].ours, "(missing)");
  EXPECT_EQ(comparison.unlisted()[2].key, "d:1");
  EXPECT_EQ(comparison.unlisted()[2].wine, "(missing)");
  ASSERT_EQ(comparison.listed().size(), 2u);
  ASSERT_EQ(comparison.errors().size(), 1u);
  EXPECT_EQ(comparison.errors()[0].key, "wine c:1");
  // "b" was counted for b:1 and "w2m:2014" for its own key, which leaves one entry without a
  // count.
  EXPECT_EQ(comparison.Stale(), std::vector<std::string>{"gone"});
}

TEST(CompareTest, DescribesSweepRangesAndBuffers) {
  // 2018 breaks the run after 2016, and 2019 follows it in value but has the other prefix, so six
  // mismatches give four report entries.
  const std::vector<Mismatch> mismatches = {
      {"w2m:2014", "3F", "815C"}, {"w2m:2015", "3F", "815D"},
      {"w2m:2016", "3F", "815E"}, {"w2m:2018", "3F", "8160"},
      {"m2w:2019", "3F", "8161"}, {"a:1", "gets ret=1 buf=4100", "gets ret=0 buf=00"},
  };
  const std::vector<std::string> expected = {
      "w2m:2014-2016 (3): wine 3F, ours 815C ... 2016: wine 3F, ours 815E",
      "w2m:2018: wine 3F, ours 8160",
      "m2w:2019: wine 3F, ours 8161",
      "a:1\n    wine: gets ret=1 buf=4100 \"A\\x00\"\n    ours: gets ret=0 buf=00 \"\\x00\"",
  };
  EXPECT_EQ(Describe(mismatches), expected);
}

}  // namespace
}  // namespace morvale::wincompare
