#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "profile/private_profile.h"
#include "runtime/utf.h"
#include "testing/platform_quirks.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Values = std::vector<std::u16string>;

std::string Labelled(const Values& values) {
  std::string text = "{";
  for (const auto& value : values) {
    text += '"';
    text += ToUtf8(value);
    text += "\" ";
  }
  return text + "}";
}

cPrivateProfile Aimed(const TempDir& dir, std::u16string section) {
  cPrivateProfile profile;
  profile.FileName(dir.WinPath("a.ini"));
  profile.SectionName(std::move(section));
  return profile;
}

const std::string kFile = "[s]\r\na=1\r\nb=2\r\n[empty]\r\n[t]\r\nx=1\r\n[j]\r\n" +
                          ToAnsi(u"税率=１０％") + "\r\nk=" + ToAnsi(u"消費税") + "\r\n";

// A section [s] whose entries "k<i>=vvv...", each 31 bytes but the last, take `list_bytes` bytes
// as a section list (each with its NUL), and its values as GetSectionValues returns them (the
// empty element last).
struct LongSection {
  std::string file = "[s]\r\n";
  Values values;
};
LongSection MakeLongSection(size_t list_bytes) {
  LongSection made;
  for (size_t i = 0, total = 0; total < list_bytes; ++i) {
    // Appended, not "k" + ...: mingw's GCC 12 gives a false -Wrestrict on a literal plus a string.
    std::string head = "k";
    head += std::to_string(i);
    head += '=';
    const size_t size = std::min<size_t>(31, list_bytes - total - 1);
    const std::string entry = head + std::string(size - head.size(), 'v');
    made.file += entry + "\r\n";
    made.values.push_back(FromUtf8(entry));
    total += entry.size() + 1;
  }
  made.values.emplace_back();
  return made;
}

// The entries, in the file's order, then one empty element; no elements at all when none.
TEST(PrivateProfileSectionTest, GetSectionValues) {
  // Mended fault: a section longer than the first 32767-byte buffer came back cut, its last entry
  // shortened (k0117 of k01171=...), and written back it lost the rest. A list of 32766 bytes
  // fills that buffer exactly, which Windows counts as cut (nSize 28 for a 27-byte list of
  // section names returns 26); one of 32765 fits with a byte to spare.
  const LongSection longer = MakeLongSection(100000);
  const LongSection exact = MakeLongSection(32766);
  const LongSection spare = MakeLongSection(32765);
  struct Case {
    const char16_t* section;
    const char* file;
    Values values;
  } cases[] = {
      {u"s", "longer.ini", longer.values},
      {u"s", "exact.ini", exact.values},
      {u"s", "spare.ini", spare.values},
      {u"s", "a.ini", {u"a=1", u"b=2", u""}},
      {u"t", "a.ini", {u"x=1", u""}},
      {u"j", "a.ini", {u"税率=１０％", u"k=消費税", u""}},
      {u"empty", "a.ini", {}},
      {u"missing", "a.ini", {}},
      {u"s", "missing.ini", {}},
  };
  TempDir dir;
  dir.Write("a.ini", kFile);
  dir.Write("longer.ini", longer.file);
  dir.Write("exact.ini", exact.file);
  dir.Write("spare.ini", spare.file);
  for (const auto& c : cases) {
    cPrivateProfile profile = Aimed(dir, c.section);
    profile.FileName(dir.WinPath(c.file));
    const Values values = profile.GetSectionValues();
    EXPECT_EQ(values, c.values) << ToUtf8(c.section) << " in " << c.file << ": "
                                << (values.size() > 8 ? std::to_string(values.size()) + " elements"
                                                      : Labelled(values));
  }
}

// The elements replace the section's entries up to the first empty element; others stay.
TEST(PrivateProfileSectionTest, SetSectionValues) {
  struct Case {
    const char16_t* section;
    Values written;
    std::string after;
  } cases[] = {
      {u"t", {u"a=1", u"b=2"}, "[s]\r\na=1\r\nb=2\r\n[t]\r\na=1\r\nb=2\r\n"},
      {u"t", {u"a=1", u"", u"b=2"}, "[s]\r\na=1\r\nb=2\r\n[t]\r\na=1\r\n"},
      {u"t", {u"y=2", u""}, "[s]\r\na=1\r\nb=2\r\n[t]\r\ny=2\r\n"},
      {u"t", {}, "[s]\r\na=1\r\nb=2\r\n[t]\r\n"},
      {u"t", {u""}, "[s]\r\na=1\r\nb=2\r\n[t]\r\n"},
      {u"t", {u"税=１０"}, "[s]\r\na=1\r\nb=2\r\n[t]\r\n" + ToAnsi(u"税=１０") + "\r\n"},
      {u"new", {u"n=1"}, "[s]\r\na=1\r\nb=2\r\n[t]\r\nx=1\r\nz=9\r\n[new]\r\nn=1\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("a.ini", "[s]\r\na=1\r\nb=2\r\n[t]\r\nx=1\r\nz=9\r\n");
    cPrivateProfile profile = Aimed(dir, c.section);
    EXPECT_NE(profile.SetSectionValues(c.written), 0) << Labelled(c.written);
    EXPECT_EQ(dir.Read("a.ini"), c.after) << Labelled(c.written);
    const Values read = profile.GetSectionValues();
    Values expected;
    for (const auto& value : c.written) {
      if (value.empty()) break;
      expected.push_back(value);
    }
    if (!expected.empty()) expected.push_back(u"");
    EXPECT_EQ(read, expected) << Labelled(c.written) << " read back as " << Labelled(read);
  }
}

// What GetSectionValues returns writes back to the same bytes (a missing section may be added).
TEST(PrivateProfileSectionTest, SectionWrittenBackUnchanged) {
  for (const std::u16string section : {u"s", u"t", u"j", u"empty", u"missing"}) {
    TempDir dir;
    dir.Write("a.ini", kFile);
    cPrivateProfile profile = Aimed(dir, section);
    const Values values = profile.GetSectionValues();
    EXPECT_NE(profile.SetSectionValues(values), 0) << ToUtf8(section);
    EXPECT_EQ(profile.GetSectionValues(), values) << ToUtf8(section);
    if (section != u"missing") {
      EXPECT_EQ(dir.Read("a.ini"), kFile) << ToUtf8(section);
    }
  }
}

TEST(PrivateProfileSectionTest, RefusedSectionWriteReturnsZero) {
  TempDir dir;
  dir.Write("a.ini", kFile);
  cPrivateProfile profile = Aimed(dir, u"s");
  if (testing::MakeReadOnly(dir.path() / "a.ini")) {
    EXPECT_EQ(profile.SetSectionValues({u"a=9"}), 0);
    EXPECT_EQ(dir.Read("a.ini"), kFile);
  } else {
    std::printf("skipped: the read-only file (read-only is not enforced here)\n");
  }
  profile.FileName(dir.WinPath("no\\such\\a.ini"));
  EXPECT_EQ(profile.SetSectionValues({u"a=9"}), 0);
}

}  // namespace
}  // namespace morvale
