#include "platform/posix/ntfs_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text_compare.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(NtfsOrderTest, NamesComparedUpperCasedThenByCodeUnit) {
  const struct {
    const char16_t* a;
    const char16_t* b;  // listed after a
  } cases[] = {
      {u"a_sysdat.ini", u"B_sysdat.ini"},  // A (0x41) before B, though 'B' < 'a' by code unit
      {u"B_sysdat.ini", u"_x.ini"},        // B (0x42) before _ (0x5F)
      {u"_x.ini", u"~y.ini"},
      {u"SYSDAT.INI", u"sysdat.ini"},  // alike upper-cased: by code unit
      {u"sys", u"sysdat"},             // a prefix first
      {u"z.ini", u"ä.ini"},            // Ä (0xC4) after every ASCII letter
      {u"Ｚ", u"ｚ"},                  // alike upper-cased (U+FF3A)
      {u"ａ", u"Ｂ"},                  // Ａ before Ｂ
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(ListsBefore(c.a, c.b)) << ToUtf8(c.a) << " < " << ToUtf8(c.b);
    EXPECT_FALSE(ListsBefore(c.b, c.a)) << ToUtf8(c.b) << " < " << ToUtf8(c.a);
  }
  EXPECT_FALSE(ListsBefore(u"same", u"same"));
}

// The fast sort against the plainest statement of the order: sort by (the upper-cased copy, the
// name). Many names, as a system folder may hold: long shared prefixes, one name in several
// cases, non-ASCII units, and names of every length around the four-unit steps of the keys.
TEST(NtfsOrderTest, ManyNamesSortedAsThePlainOrderSays) {
  std::mt19937 random(15);
  const std::u16string alphabet = u"aAbBzZ_~0159.äÄ表ソｚＺ";
  for (const size_t count : {0, 1, 2, 17, 1000, 20000}) {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < count; ++i) {
      std::u16string name;
      if (random() % 2) name = u"r0012";  // a shared prefix
      const size_t length = random() % 12;
      for (size_t j = 0; j < length; ++j) name += alphabet[random() % alphabet.size()];
      if (name.empty()) name = u"x";
      names.push_back(name);
      if (random() % 8 == 0) {  // the same name in other cases
        std::u16string other = name;
        for (char16_t& unit : other) unit = UpperCase(unit);
        names.push_back(other);
      }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::shuffle(names.begin(), names.end(), random);

    std::vector<std::pair<std::u16string, std::u16string>> plain;
    std::vector<File> files;
    for (const auto& name : names) {
      std::u16string upper = name;
      for (char16_t& unit : upper) unit = UpperCase(unit);
      plain.emplace_back(upper, name);
      files.emplace_back(name);
    }
    std::sort(plain.begin(), plain.end());
    SortAsNtfsLists(files);
    ASSERT_EQ(files.size(), plain.size());
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_EQ(files[i].Name(), plain[i].second) << "place " << i << " of " << files.size();
    }
  }
}

}  // namespace
}  // namespace morvale
