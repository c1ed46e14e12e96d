// Morvale.exe's resources as Windows reads them: the icon's images, the version information and
// the manifest. The executable is built beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/texts.h"
#include "platform/utf.h"
#include "ui/win32/program_folder.h"
#include "ui/win32/win32_form_window.h"

namespace morvale {
namespace {

std::u16string ProgramPath() { return ProgramFolder() + u"\\Morvale.exe"; }

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(Wide(ProgramPath()), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << ToUtf8(ProgramPath()) << " error " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::string Resource(const wchar_t* type, int id) {
    const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

unsigned Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The icon group lists 48 and 32 px in 256 colours and 48, 32 and 24 px in 32-bit colour.
TEST_F(ResourcesTest, IconHoldsTheFiveImages) {
  const std::string group = Resource(RT_GROUP_ICON, kIconResourceId);
  ASSERT_GE(group.size(), 6u);
  const unsigned count = Word(group, 4);
  ASSERT_EQ(group.size(), 6 + 14 * count);
  std::vector<std::tuple<int, int, unsigned>> images;  // width, height, bits per pixel
  for (unsigned i = 0; i < count; ++i) {
    const size_t entry = 6 + 14 * i;
    images.emplace_back(static_cast<unsigned char>(group[entry]),
                        static_cast<unsigned char>(group[entry + 1]), Word(group, entry + 6));
  }
  std::sort(images.begin(), images.end());
  const std::vector<std::tuple<int, int, unsigned>> expected = {
      {24, 24, 32}, {32, 32, 8}, {32, 32, 32}, {48, 48, 8}, {48, 48, 32}};
  EXPECT_EQ(images, expected);
}

std::u16string VersionString(const std::vector<char>& info, const wchar_t* name) {
  const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::u16string(static_cast<const char16_t*>(value));
}

TEST(ResourcesVersionTest, VersionInformationNamesTheProduct) {
  const std::u16string path = ProgramPath();
  const DWORD size = GetFileVersionInfoSizeW(Wide(path), nullptr);
  ASSERT_GT(size, 0u) << ToUtf8(path);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(Wide(path), 0, size, info.data()));

  EXPECT_EQ(VersionString(info, L"ProductName"), u"Morvale");
  EXPECT_EQ(VersionString(info, L"FileDescription"), texts::kWindowTitle);
  EXPECT_EQ(VersionString(info, L"FileVersion"), FromUtf8(MORVALE_VERSION));
  EXPECT_EQ(VersionString(info, L"OriginalFilename"), u"Morvale.exe");

  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
  const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const std::string dotted = std::to_string(HIWORD(version->dwFileVersionMS)) + "." +
                             std::to_string(LOWORD(version->dwFileVersionMS)) + "." +
                             std::to_string(HIWORD(version->dwFileVersionLS));
  EXPECT_EQ(dotted, MORVALE_VERSION);
}

TEST_F(ResourcesTest, ManifestAsksForVisualStylesDpiAwarenessAndNoElevation) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(24), 1);
  ASSERT_FALSE(manifest.empty());
  const char* wanted[] = {
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "<requestedExecutionLevel level=\"asInvoker\"",
      ">PerMonitorV2, PerMonitor</dpiAwareness>",
      ">true/pm</dpiAware>",
  };
  for (const char* text : wanted) {
    EXPECT_NE(manifest.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace morvale
