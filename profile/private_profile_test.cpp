#include "profile/private_profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "runtime/runtime_error.h"
#include "testing/platform_quirks.h"
#include "testing/raised_by.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

namespace fs = std::filesystem;
using testing::RaisedBy;
using testing::TempDir;

// Every operation of the class, and whether it needs KeyName (all need SectionName and FileName).
struct Operation {
  const char* name;
  bool needs_key;
  std::function<void(cPrivateProfile&)> run;
};

const Operation kOperations[] = {
    {"GetIntValue", true, [](cPrivateProfile& p) { (void)p.GetIntValue(); }},
    {"GetStrValue", true, [](cPrivateProfile& p) { (void)p.GetStrValue(); }},
    {"SetStrValue", true, [](cPrivateProfile& p) { (void)p.SetStrValue(u"new"); }},
    {"GetInteger", true, [](cPrivateProfile& p) { (void)p.GetInteger(); }},
    {"GetString", true, [](cPrivateProfile& p) { (void)p.GetString(); }},
    {"SetString", true, [](cPrivateProfile& p) { (void)p.SetString(u"new"); }},
    {"DeleteSectionName", false, [](cPrivateProfile& p) { p.DeleteSectionName(); }},
    {"DeleteKeyName", true, [](cPrivateProfile& p) { p.DeleteKeyName(); }},
    {"GetSectionValues", false, [](cPrivateProfile& p) { (void)p.GetSectionValues(); }},
    {"SetSectionValues", false, [](cPrivateProfile& p) { (void)p.SetSectionValues({u"n=1"}); }},
};

constexpr char kOriginal[] = "[Unit]\r\nExciseTax=1.08\r\nOther=x\r\n[Next]\r\nk=v\r\n";

TEST(PrivateProfileTest, NewObject) {
  cPrivateProfile profile;
  EXPECT_EQ(profile.FillType(), 0);
  EXPECT_EQ(profile.FileName(), u"");
  EXPECT_EQ(profile.SectionName(), u"");
  EXPECT_EQ(profile.KeyName(), u"");
  EXPECT_TRUE(profile.Default().IsEmpty());
}

// Each needed name left empty raises 17 before anything else: before Default (Null here, whose
// conversion would raise 94) and before the file is touched. The names keep their values.
TEST(PrivateProfileTest, EmptyNeededNameRaises17) {
  enum Name { kFile, kSection, kKey };
  for (const auto& op : kOperations) {
    for (const Name empty : {kFile, kSection, kKey}) {
      TempDir dir;
      dir.Write("a.ini", kOriginal);
      cPrivateProfile profile;
      profile.FileName(empty == kFile ? u"" : dir.WinPath("a.ini"));
      profile.SectionName(empty == kSection ? u"" : u"Unit");
      profile.KeyName(empty == kKey ? u"" : u"ExciseTax");
      profile.Default(Variant::Null());
      const bool needed = empty != kKey || op.needs_key;
      const std::string label = std::string(op.name) + " with empty " +
                                (empty == kFile      ? "FileName"
                                 : empty == kSection ? "SectionName"
                                                     : "KeyName");
      const auto raised = RaisedBy([&] { op.run(profile); });
      if (needed) {
        EXPECT_EQ(raised, kErrCantPerform) << label;
        EXPECT_EQ(dir.Read("a.ini"), kOriginal) << label;
      } else {
        EXPECT_EQ(raised, std::nullopt) << label;
      }
      EXPECT_EQ(profile.FileName(), empty == kFile ? u"" : dir.WinPath("a.ini")) << label;
      EXPECT_EQ(profile.SectionName(), empty == kSection ? u"" : u"Unit") << label;
      EXPECT_EQ(profile.KeyName(), empty == kKey ? u"" : u"ExciseTax") << label;
      EXPECT_TRUE(profile.Default().IsNull()) << label;
    }
  }
}

// A name of one space is not empty: no operation raises, and every one reaches the file.
TEST(PrivateProfileTest, OneSpaceNamesPass) {
  for (const auto& op : kOperations) {
    TempDir dir;
    cPrivateProfile profile;
    profile.FileName(dir.WinPath("a.ini"));
    profile.SectionName(u" ");
    profile.KeyName(u" ");
    EXPECT_EQ(RaisedBy([&] { op.run(profile); }), std::nullopt) << op.name;
  }
  // A FileName of one space names a file in the current folder; reads leave no file behind.
  cPrivateProfile profile;
  profile.FileName(u" ");
  profile.SectionName(u"Unit");
  profile.KeyName(u"ExciseTax");
  profile.Default(7);
  EXPECT_EQ(profile.GetInteger(), 7);
  EXPECT_EQ(profile.GetString(), u"7");
  EXPECT_TRUE(profile.GetSectionValues().empty());
  EXPECT_FALSE(fs::exists(" "));
}

TEST(PrivateProfileTest, NamesKeepTheirValuesAfterOperations) {
  for (const auto& op : kOperations) {
    TempDir dir;
    dir.Write("a.ini", kOriginal);
    cPrivateProfile profile;
    profile.FileName(dir.WinPath("a.ini"));
    profile.SectionName(u"Unit");
    profile.KeyName(u"ExciseTax");
    profile.Default(u"d");
    profile.FillType(3);
    op.run(profile);
    EXPECT_EQ(profile.FileName(), dir.WinPath("a.ini")) << op.name;
    EXPECT_EQ(profile.SectionName(), u"Unit") << op.name;
    EXPECT_EQ(profile.KeyName(), u"ExciseTax") << op.name;
    EXPECT_EQ(profile.Default(), Variant(u"d")) << op.name;
    EXPECT_EQ(profile.FillType(), 3) << op.name;
  }
}

// Writes and deletes on a real file: exactly the named line changes, every other byte stays.
TEST(PrivateProfileTest, WritesAndDeletes) {
  struct Case {
    const char* label;
    const char16_t* section;
    const char16_t* key;
    std::function<void(cPrivateProfile&)> run;
    std::string after;
  } cases[] = {
      {"replace a value", u"Unit", u"ExciseTax", [](auto& p) { p.SetString(u"1.10"); },
       "[Unit]\r\nExciseTax=1.10\r\nOther=x\r\n[Next]\r\nk=v\r\n"},
      {"add a key", u"Unit", u"OldExciseTax", [](auto& p) { p.SetString(u"1.08"); },
       "[Unit]\r\nExciseTax=1.08\r\nOther=x\r\nOldExciseTax=1.08\r\n[Next]\r\nk=v\r\n"},
      {"add a section", u"New", u"n", [](auto& p) { p.SetString(u"1"); },
       std::string(kOriginal) + "[New]\r\nn=1\r\n"},
      {"empty value", u"Unit", u"Other", [](auto& p) { p.SetString(u""); },
       "[Unit]\r\nExciseTax=1.08\r\nOther=\r\n[Next]\r\nk=v\r\n"},
      {"SetStrValue writes as SetString", u"Next", u"k", [](auto& p) { p.SetStrValue(u"w"); },
       "[Unit]\r\nExciseTax=1.08\r\nOther=x\r\n[Next]\r\nk=w\r\n"},
      {"Shift_JIS value", u"Next", u"k", [](auto& p) { p.SetString(u"消費税 ８％"); },
       "[Unit]\r\nExciseTax=1.08\r\nOther=x\r\n[Next]\r\nk=" + ToAnsi(u"消費税 ８％") + "\r\n"},
      {"delete a key", u"Unit", u"ExciseTax", [](auto& p) { p.DeleteKeyName(); },
       "[Unit]\r\nOther=x\r\n[Next]\r\nk=v\r\n"},
      {"delete a missing key", u"Unit", u"Nothing", [](auto& p) { p.DeleteKeyName(); }, kOriginal},
      {"delete a key of a missing section", u"None", u"k", [](auto& p) { p.DeleteKeyName(); },
       kOriginal},
      {"delete a section", u"Unit", u"", [](auto& p) { p.DeleteSectionName(); },
       "[Next]\r\nk=v\r\n"},
      {"delete a missing section", u"None", u"", [](auto& p) { p.DeleteSectionName(); }, kOriginal},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("a.ini", kOriginal);
    cPrivateProfile profile;
    profile.FileName(dir.WinPath("a.ini"));
    profile.SectionName(c.section);
    profile.KeyName(c.key);
    c.run(profile);
    EXPECT_EQ(dir.Read("a.ini"), c.after) << c.label;
  }
}

// The change run's pattern: only KeyName changes between two writes into the same section.
TEST(PrivateProfileTest, TwoWritesWithOnlyKeyNameChanged) {
  TempDir dir;
  dir.Write("sysdat.ini", "[Unit]\r\n");
  cPrivateProfile profile;
  profile.FileName(dir.WinPath("sysdat.ini"));
  profile.SectionName(u"Unit");
  profile.KeyName(u"ExciseTax");
  EXPECT_NE(profile.SetStrValue(u"1.10"), 0);
  profile.KeyName(u"OldExciseTax");
  EXPECT_NE(profile.SetStrValue(u"1.08"), 0);
  EXPECT_EQ(dir.Read("sysdat.ini"), "[Unit]\r\nExciseTax=1.10\r\nOldExciseTax=1.08\r\n");
}

// Deletes of a key or section in a file that does not exist give no sign and create nothing.
TEST(PrivateProfileTest, DeletesInMissingFile) {
  TempDir dir;
  cPrivateProfile profile;
  profile.FileName(dir.WinPath("missing.ini"));
  profile.SectionName(u"Unit");
  profile.KeyName(u"ExciseTax");
  EXPECT_EQ(RaisedBy([&] { profile.DeleteKeyName(); }), std::nullopt);
  EXPECT_EQ(RaisedBy([&] { profile.DeleteSectionName(); }), std::nullopt);
  EXPECT_FALSE(fs::exists(dir.path() / "missing.ini"));
}

// SetString and SetStrValue return the platform's result: non-zero when written, 0 when refused.
TEST(PrivateProfileTest, WriteResults) {
  struct Case {
    const char* label;
    const char* file;  // relative to the temp folder
    bool read_only;    // the file is made read-only after it is written
    bool written;
  } cases[] = {
      {"existing file", "a.ini", false, true},
      {"read-only file", "a.ini", true, false},
      {"missing folder", "no/such/a.ini", false, false},
  };
  for (const auto& c : cases) {
    for (const bool through_value : {false, true}) {
      TempDir dir;
      dir.Write("a.ini", kOriginal);
      if (c.read_only && !testing::MakeReadOnly(dir.path() / "a.ini")) {
        std::printf("skipped: %s (read-only is not enforced here)\n", c.label);
        continue;
      }
      cPrivateProfile profile;
      profile.FileName(dir.WinPath(c.file));
      profile.SectionName(u"Unit");
      profile.KeyName(u"ExciseTax");
      const int32_t result =
          through_value ? profile.SetStrValue(u"1.10") : profile.SetString(u"1.10");
      const std::string label = std::string(c.label) + (through_value ? ", SetStrValue" : "");
      EXPECT_EQ(result != 0, c.written) << label;
      if (!c.written) {
        EXPECT_EQ(dir.Read("a.ini"), kOriginal) << label;
      }
    }
  }
}

}  // namespace
}  // namespace morvale
