#include <gtest/gtest.h>
#include <windows.h>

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

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The folder as the program names it: the Windows path, native as it stands.
std::u16string PathOf(const std::filesystem::path& path) {
  return std::u16string(reinterpret_cast<const char16_t*>(path.native().c_str()));
}

void MakeFile(const std::u16string& path) {
  const HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ToUtf8(path);
  CloseHandle(file);
}

class FileSystemWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PathOf(dir_.path());
    system_ = root_ + u"\\system";
    ASSERT_TRUE(CreateDirectoryW(Wide(system_), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Wide(system_ + u"\\sysdat2.ini"), nullptr));  // a folder
    MakeFile(system_ + u"\\sysdat.ini");
    MakeFile(system_ + u"\\表ソ.ini");
    MakeFile(system_ + u"\\sysdat2.ini\\inner.ini");
  }

  TempDir dir_;
  std::u16string root_;
  std::u16string system_;
  std::unique_ptr<FileSystem> fso_ = CreateFileSystem();
};

TEST_F(FileSystemWin32Test, FolderAndFileTests) {
  struct Case {
    std::u16string path;
    bool folder;
    bool file;
  } cases[] = {
      {system_, true, false},
      {system_ + u"\\", true, false},
      {system_ + u"\\sysdat.ini", false, true},
      {system_ + u"\\表ソ.ini", false, true},
      {system_ + u"\\sysdat2.ini", true, false},
      {system_ + u"\\missing.ini", false, false},
      {root_ + u"\\nothing", false, false},
      {u"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fso_->FolderExists(c.path), c.folder) << ToUtf8(c.path);
    EXPECT_EQ(fso_->FileExists(c.path), c.file) << ToUtf8(c.path);
  }
}

TEST_F(FileSystemWin32Test, FilesListsOnlyFilesInTheSystemsOrder) {
  std::vector<std::u16string> expected;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "system")) {
    if (!entry.is_directory()) expected.push_back(PathOf(entry.path().filename()));
  }
  ASSERT_EQ(expected.size(), 2u);

  for (const std::u16string& path : {system_, system_ + u"\\"}) {
    std::vector<std::u16string> names;
    for (const File& file : fso_->GetFolder(path)->Files()) names.push_back(file.Name());
    EXPECT_EQ(names, expected) << ToUtf8(path);
  }
}

TEST_F(FileSystemWin32Test, GetFolderOfAMissingFolderRaises76) {
  EXPECT_EQ(RaisedBy([&] { fso_->GetFolder(root_ + u"\\none"); }), 76);
  EXPECT_EQ(RaisedBy([&] { fso_->GetFolder(system_ + u"\\sysdat.ini"); }), 76);
}

TEST_F(FileSystemWin32Test, CreateFolderCreatesOneAndRaisesOnFailure) {
  fso_->CreateFolder(root_ + u"\\a\\");
  EXPECT_TRUE(fso_->FolderExists(root_ + u"\\a"));
  fso_->CreateFolder(root_ + u"\\a\\賃貸");
  EXPECT_TRUE(fso_->FolderExists(root_ + u"\\a\\賃貸"));

  struct Case {
    std::u16string path;
    int32_t number;
  } cases[] = {
      {root_ + u"\\a", 58},             // a folder there
      {system_ + u"\\sysdat.ini", 58},  // a file there
      {root_ + u"\\x\\y", 76},          // no parent
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { fso_->CreateFolder(c.path); }), c.number) << ToUtf8(c.path);
  }
}

TEST(FileSystemWin32DriveTest, DriveNamesAsWindowsGivesThem) {
  struct Case {
    std::u16string path;
    std::u16string drive;
  } cases[] = {
      {u"C:\\Vanteo\\system", u"C:"},
      {u"c:", u"c:"},
      {u"d:relative", u"d:"},
      {u"\\\\srv\\share\\Vanteo", u"\\\\srv\\share"},
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"//srv/share/x", u"//srv/share"},
      {u"\\\\srv", u""},
      {u"\\\\srv\\", u""},
      {u"\\Vanteo\\system", u""},
      {u"system", u""},
      {u"1:\\x", u""},
      {u"", u""},
  };
  auto fso = CreateFileSystem();
  for (const auto& c : cases) EXPECT_EQ(fso->GetDriveName(c.path), c.drive) << ToUtf8(c.path);
}

}  // namespace
}  // namespace morvale
