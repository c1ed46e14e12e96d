#include "platform/win32/program_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/program_folder.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

TEST(ProgramFolderTest, FolderOfModulePath) {
  struct Case {
    std::u16string module_path;
    std::u16string folder;
  } cases[] = {
      {u"C:\\Vanteo\\Morvale.exe", u"C:\\Vanteo"},
      {u"C:\\Morvale.exe", u"C:\\"},  // a drive root keeps its backslash
      {u"D:\\賃貸\\表ソ\\Morvale.exe", u"D:\\賃貸\\表ソ"},
      {u"\\\\srv\\share\\Morvale.exe", u"\\\\srv\\share"},
      {u"Morvale.exe", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOfModulePath(c.module_path), c.folder) << ToUtf8(c.module_path);
  }
}

TEST(ProgramFolderTest, ProgramFolderHoldsTheRunningExecutable) {
  const std::u16string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), u'\\');
  const std::u16string self = folder + u"\\win32_tests.exe";
  EXPECT_NE(GetFileAttributesW(reinterpret_cast<const wchar_t*>(self.c_str())),
            INVALID_FILE_ATTRIBUTES)
      << ToUtf8(self);
}

}  // namespace
}  // namespace morvale
