#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/raised_by.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::RaisedBy;
using testing::TempDir;

std::vector<std::u16string> Names(Folder& folder) {
  std::vector<std::u16string> names;
  for (const auto& f : folder.Files()) names.push_back(f.Name());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PosixFileSystemTest, TestsAndListsInWindowsForm) {
  TempDir dir;
  dir.Write("system/sysdat.ini", "x");
  dir.Write("system/表ソ.ini", "x");
  dir.Write("system/sub/inner.ini", "x");
  std::filesystem::create_directory(dir.path() / "system" / "sysdat2.ini");
  dir.Write("system/back\\slash.ini", "x");  // no Windows file can be named so: never listed
  auto fso = CreateFileSystem();

  EXPECT_TRUE(fso->FolderExists(dir.WinPath("system")));
  EXPECT_TRUE(fso->FolderExists(dir.WinPath("system") + u"\\"));
  EXPECT_FALSE(fso->FolderExists(dir.WinPath("system\\sysdat.ini")));
  EXPECT_FALSE(fso->FolderExists(dir.WinPath("nothing")));
  EXPECT_TRUE(fso->FileExists(dir.WinPath("system\\sysdat.ini")));
  EXPECT_FALSE(fso->FileExists(dir.WinPath("system\\sub")));
  EXPECT_FALSE(fso->FileExists(dir.WinPath("system\\missing.ini")));

  auto folder = fso->GetFolder(dir.WinPath("system"));
  EXPECT_EQ(Names(*folder), (std::vector<std::u16string>{u"sysdat.ini", u"表ソ.ini"}));
}

// The listing comes in the order Windows lists an NTFS folder: names compared with every UTF-16
// unit upper-cased, then by code unit; not in readdir's order (hash order on ext4). wine lists by
// its own rule, so the comparison under wine cannot show this.
TEST(PosixFileSystemTest, ListedInTheOrderWindowsListsAnNtfsFolder) {
  const struct {
    const char* label;
    std::vector<std::u16string> names;  // as the listing must give them
  } cases[] = {
      // Upper-cased, 'B' (0x42) comes before '_' (0x5F) and 'a' as 'A' (0x41) before both; by code
      // unit alone 'B' < '_' < 'a'.
      {"upper case first, then code unit",
       {u"a_sysdat.ini", u"B_sysdat.ini", u"_x.ini", u"~y.ini"}},
      {"one name in upper and lower case: by code unit",
       {u"SYSDAT.INI", u"SysDat.ini", u"sysdat.ini"}},
      {"digits before letters, a prefix first",
       {u"1.ini", u"sys.ini", u"sysdat.ini", u"sysdat01.ini"}},
      // ä upper-cases to Ä (0xC4), beyond every ASCII letter; ｚ (U+FF5A) to Ｚ (U+FF3A), so the
      // two full-width names upper-case alike and go by code unit.
      {"beyond ASCII by upper-cased unit", {u"z.ini", u"ä.ini", u"表.ini", u"Ｚ.ini", u"ｚ.ini"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Written in reverse so that the creation order is no help.
    for (auto it = c.names.rbegin(); it != c.names.rend(); ++it) {
      dir.Write("system/" + ToUtf8(*it), "x");
    }
    auto folder = CreateFileSystem()->GetFolder(dir.WinPath("system"));
    std::vector<std::u16string> listed;
    for (const auto& f : folder->Files()) listed.push_back(f.Name());
    EXPECT_EQ(listed, c.names) << c.label;
  }
}

// Links are listed by what they name: a link to a folder is a folder, a dangling link a file. A
// name that is not UTF-8 has no Windows form and is left out.
TEST(PosixFileSystemTest, ListingTakesLinksByTheirTargetsAndLeavesOutNamesThatAreNotUtf8) {
  TempDir dir;
  dir.Write("system/plain.ini", "x");
  std::filesystem::create_directory(dir.path() / "system" / "folder");
  const struct {
    const char* name;
    const char* target;  // nullptr: a file
    bool listed;
  } cases[] = {
      {"to_file.ini", "plain.ini", true},
      {"to_folder.ini", "folder", false},
      {"dangling.ini", "missing", true},
      {"bad\xff.ini", nullptr, false},
      {"bad\xc3.ini", nullptr, false},
      {"\xe8\xa1\xa8.ini", nullptr, true},  // 表.ini
      // 表\x.ini: UTF-8, but with a backslash
      {"\xe8\xa1\xa8\\x.ini", nullptr, false},
  };
  for (const auto& c : cases) {
    const auto path = dir.path() / "system" / c.name;
    if (c.target != nullptr) {
      std::filesystem::create_symlink(c.target, path);
    } else {
      dir.Write(std::string("system/") + c.name, "x");
    }
  }
  auto folder = CreateFileSystem()->GetFolder(dir.WinPath("system"));
  const std::vector<std::u16string> names = Names(*folder);
  for (const auto& c : cases) {
    const std::u16string wide = FromUtf8(c.name);
    const bool listed = std::find(names.begin(), names.end(), wide) != names.end();
    EXPECT_EQ(listed, c.listed) << c.name;
  }
  EXPECT_EQ(names.size(), 4u);  // plain.ini and the three listed cases
}

TEST(PosixFileSystemTest, GetFolderOfAMissingFolderRaises76) {
  TempDir dir;
  EXPECT_EQ(RaisedBy([&] { CreateFileSystem()->GetFolder(dir.WinPath("none")); }), 76);
}

// What the Linux program shows of a path is in Linux form, as its user typed it: the errors' paths
// and ShownPath. Linux keeps no short names.
TEST(PosixFileSystemTest, PathsAreShownWithSlashesAndHaveNoShortForm) {
  TempDir dir;
  auto fso = CreateFileSystem();
  const std::u16string missing = dir.WinPath("R\xC3\xA9sidence Vanteo\\system");
  const std::u16string shown = FromUtf8((dir.path() / "R\xC3\xA9sidence Vanteo/system").string());
  EXPECT_EQ(fso->ShownPath(missing), shown);
  try {
    fso->GetFolder(missing);
    ADD_FAILURE() << "no error for a missing folder";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 76);
    EXPECT_NE(e.description().find(u"（" + shown + u"）"), std::u16string::npos)
        << ToUtf8(e.description());
  }
  dir.Write("a/sysdat.ini", "");
  EXPECT_EQ(fso->ShortPath(dir.WinPath("a")), u"");
}

TEST(PosixFileSystemTest, DriveNames) {
  auto fso = CreateFileSystem();
  EXPECT_EQ(fso->GetDriveName(u"\\home\\me\\x"), u"");
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv\\share\\x"), u"\\\\srv\\share");
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv\\share"), u"\\\\srv\\share");
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv\\"), u"");  // no share
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv"), u"");
  EXPECT_EQ(fso->GetDriveName(u""), u"");
}

TEST(PosixFileSystemTest, CreateFolderCreatesOneAndRaisesOnFailure) {
  TempDir dir;
  auto fso = CreateFileSystem();
  fso->CreateFolder(dir.WinPath("a") + u"\\");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a"));

  struct Case {
    std::u16string path;
    int32_t number;
  } cases[] = {
      {dir.WinPath("a"), 58},     // exists
      {dir.WinPath("x\\y"), 76},  // no parent
  };
  dir.Write("file", "");
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { fso->CreateFolder(c.path); }), c.number) << ToUtf8(c.path);
  }
  EXPECT_EQ(RaisedBy([&] { fso->CreateFolder(dir.WinPath("file") + u"\\"); }), 58)
      << "a file in the way";
}

}  // namespace
}  // namespace morvale
