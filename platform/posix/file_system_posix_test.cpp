#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/runtime_error.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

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

TEST(PosixFileSystemTest, GetFolderOfAMissingFolderRaises76) {
  TempDir dir;
  try {
    CreateFileSystem()->GetFolder(dir.WinPath("none"));
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 76);
  }
}

TEST(PosixFileSystemTest, DriveNames) {
  auto fso = CreateFileSystem();
  EXPECT_EQ(fso->GetDriveName(u"\\home\\me\\x"), u"");
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv\\share\\x"), u"\\\\srv\\share");
  EXPECT_EQ(fso->GetDriveName(u"\\\\srv\\share"), u"\\\\srv\\share");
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
      {dir.WinPath("a"), 58},             // exists
      {dir.WinPath("x\\y"), 76},          // no parent
  };
  dir.Write("file", "");
  for (const auto& c : cases) {
    try {
      fso->CreateFolder(c.path);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
  try {
    fso->CreateFolder(dir.WinPath("file") + u"\\");
    ADD_FAILURE() << "no error for a file in the way";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 58);
  }
}

}  // namespace
}  // namespace morvale
