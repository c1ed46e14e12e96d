// Morvale.exe's resources as Windows reads them: the icon's images, the version information and
// the manifest. The executable is built beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/texts.h"
#include "platform/program_folder.h"
#include "runtime/utf.h"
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

// The words by which Windows takes a program without an execution level for an installer and asks
// for elevation, in lower case ("instal" covers install and installer).
constexpr const char16_t* kInstallerWords[] = {u"instal", u"setup", u"update", u"patch",
                                               u"upgrade"};

// The first installer word that `text` holds, ignoring ASCII case, or empty.
std::u16string InstallerWordIn(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  for (const char16_t* word : kInstallerWords) {
    if (text.find(word) != std::u16string::npos) return word;
  }
  return {};
}

// The value of attribute `name` of the first element `<element ...>` of `xml` that carries
// `marker` among its attributes; "<none>" when there is no such element or attribute.
std::string AttributeOf(const std::string& xml, const std::string& element,
                        const std::string& marker, const std::string& name) {
  for (size_t at = xml.find("<" + element + " "); at != std::string::npos;
       at = xml.find("<" + element + " ", at + 1)) {
    const std::string tag = xml.substr(at, xml.find('>', at) - at);
    if (tag.find(marker) == std::string::npos) continue;
    const size_t value = tag.find(" " + name + "=\"");
    if (value == std::string::npos) return "<none>";
    const size_t begin = value + name.size() + 3;
    return tag.substr(begin, tag.find('"', begin) - begin);
  }
  return "<none>";
}

// The manifest the loader reads (resource 24, ID 1) names the program's own architecture (x86 for
// the 32-bit program: Windows refuses to start one whose manifest says amd64), asks for common
// controls 6 and per-monitor DPI awareness, lists the supported systems, and declares no execution
// level: Windows virtualises the file access of a 32-bit program without one, run without
// elevation, as it does the business application's.
TEST_F(ResourcesTest, ManifestNamesTheArchitectureAndAsksForStylesDpiAndNoExecutionLevel) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(24), 1);
  ASSERT_FALSE(manifest.empty());
  const char* architecture = sizeof(void*) == 4 ? "x86" : "amd64";
  const struct {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"the program's architecture",
       AttributeOf(manifest, "assemblyIdentity", "name=\"Morvale\"", "processorArchitecture"),
       architecture},
      {"the program's type", AttributeOf(manifest, "assemblyIdentity", "name=\"Morvale\"", "type"),
       "win32"},
      {"common controls version",
       AttributeOf(manifest, "assemblyIdentity", "Microsoft.Windows.Common-Controls", "version"),
       "6.0.0.0"},
      {"common controls architecture",
       AttributeOf(manifest, "assemblyIdentity", "Microsoft.Windows.Common-Controls",
                   "processorArchitecture"),
       "*"},
      {"common controls key",
       AttributeOf(manifest, "assemblyIdentity", "Microsoft.Windows.Common-Controls",
                   "publicKeyToken"),
       "6595b64144ccf1df"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  const char* wanted[] = {
      ">PerMonitorV2, PerMonitor</dpiAwareness>",
      ">true/pm</dpiAware>",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10 and 11
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // Windows 8.1
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // Windows 8
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // Windows 7
  };
  for (const char* text : wanted) {
    EXPECT_NE(manifest.find(text), std::string::npos) << text;
  }
  for (const char* text : {"trustInfo", "requestedExecutionLevel", "requestedPrivileges"}) {
    EXPECT_EQ(manifest.find(text), std::string::npos) << "the manifest holds " << text;
  }
  EXPECT_EQ(InstallerWordIn(FromUtf8(manifest)), u"") << "the manifest holds an installer word";
  if (sizeof(void*) == 4) {
    EXPECT_EQ(manifest.find("amd64"), std::string::npos)
        << "the 32-bit program's manifest names amd64";
  }
}

TEST(ResourcesVersionTest, InstallerWordFindsTheWordsInAnyCase) {
  EXPECT_EQ(InstallerWordIn(u"MorvaleSetup.exe"), u"setup");
  EXPECT_EQ(InstallerWordIn(u"INSTALLER"), u"instal");
  EXPECT_EQ(InstallerWordIn(u"消費税率１０％コンバートツール"), u"");
}

// Neither the program's file name nor any text of its version information holds an installer
// word, so Windows starts it without asking for elevation.
TEST(ResourcesVersionTest, NameAndVersionInformationHoldNoInstallerWord) {
  const std::u16string path = ProgramPath();
  EXPECT_EQ(InstallerWordIn(path.substr(path.rfind(u'\\') + 1)), u"") << ToUtf8(path);
  const DWORD size = GetFileVersionInfoSizeW(Wide(path), nullptr);
  ASSERT_GT(size, 0u) << ToUtf8(path);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(Wide(path), 0, size, info.data()));
  for (const wchar_t* name :
       {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
        L"OriginalFilename", L"ProductName", L"ProductVersion", L"Comments"}) {
    const std::u16string value = VersionString(info, name);
    EXPECT_EQ(InstallerWordIn(value), u"")
        << ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name))) << " = "
        << ToUtf8(value);
  }
}

}  // namespace
}  // namespace morvale
