#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/runtime_error.h"
#include "platform/utf.h"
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
