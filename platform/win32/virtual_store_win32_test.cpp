// The Windows virtual store with the system's answers replaced (a virtualised token, a profiles
// folder of the test's own), which wine, having no file virtualization, cannot give; and the
// system's own answers as wine gives them.
#include "platform/win32/virtual_store_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/utf.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::TempDir;

constexpr char16_t kFolder[] = u"C:\\Program Files (x86)\\Vanteo\\system";

struct Answers {
  bool virtualised = false;
  std::u16string profiles;
  std::u16string local_app_data;
  bool network = false;
  int profiles_asked = 0;
};

VirtualStoreQueries From(Answers& answers) {
  return {[&answers] { return answers.virtualised; },
          [&answers] {
            ++answers.profiles_asked;
            return answers.profiles;
          },
          [&answers] { return answers.local_app_data; },
          [&answers](const std::u16string&) { return answers.network; }};
}

std::vector<std::string> Paths(const std::vector<CopyFolder>& copies, bool through_real_folder) {
  std::vector<std::string> paths;
  for (const CopyFolder& copy : copies) {
    EXPECT_EQ(copy.through_real_folder, through_real_folder) << ToUtf8(copy.path);
    paths.push_back(ToUtf8(copy.path));
  }
  return paths;
}

// Not virtualised: one copy per profile folder (files and links among the profiles are no profile),
// each the profile's AppData\Local\VirtualStore + the path without its drive.
TEST(Win32VirtualStoreTest, NotVirtualisedGivesEveryProfilesCopy) {
  TempDir profiles;
  std::filesystem::create_directories(profiles.path() / "alice");
  std::filesystem::create_directories(profiles.path() / "bob");
  profiles.Write("ntuser.txt", "");
  Answers answers;
  answers.profiles = profiles.WinPath() + u"\\";
  const auto copies = CreateVirtualStore(From(answers))->CopiesOf(kFolder);
  const std::string base = ToUtf8(profiles.WinPath());
  EXPECT_EQ(
      Paths(copies, false),
      (std::vector<std::string>{
          base + "\\alice\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Vanteo\\system",
          base + "\\bob\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Vanteo\\system"}));
}

// Virtualised (the token's answer faked): the user's own copy alone, written through the real
// folder; the other profiles are not looked at.
TEST(Win32VirtualStoreTest, VirtualisedGivesTheOwnCopyOnly) {
  Answers answers;
  answers.virtualised = true;
  answers.profiles = u"C:\\users";
  answers.local_app_data = u"C:\\users\\alice\\AppData\\Local\\";
  const auto copies = CreateVirtualStore(From(answers))->CopiesOf(kFolder);
  EXPECT_EQ(Paths(copies, true),
            std::vector<std::string>{"C:\\users\\alice\\AppData\\Local\\VirtualStore\\Program "
                                     "Files (x86)\\Vanteo\\system"});
  EXPECT_EQ(answers.profiles_asked, 0);
}

// No copy for what Windows does not virtualise (no drive letter, a network drive) or where the
// system does not say where the profiles are.
TEST(Win32VirtualStoreTest, NoCopyWithoutALocalDriveLetterOrProfiles) {
  TempDir profiles;
  std::filesystem::create_directories(profiles.path() / "alice");
  const struct {
    const char16_t* folder;
    bool virtualised;
    bool network;
    bool profiles_known;
  } cases[] = {
      {u"\\\\server\\share\\Vanteo\\system", false, false, true},
      {u"\\\\server\\share\\Vanteo\\system", true, false, true},
      {u"\\\\?\\C:\\Program Files\\Vanteo\\system", false, false, true},
      {u"Vanteo\\system", false, false, true},
      {u"N:\\Vanteo\\system", false, true, true},
      {u"N:\\Vanteo\\system", true, true, true},
      {kFolder, false, false, false},
  };
  for (const auto& c : cases) {
    Answers answers;
    answers.virtualised = c.virtualised;
    answers.network = c.network;
    answers.local_app_data = u"C:\\users\\alice\\AppData\\Local";
    if (c.profiles_known) answers.profiles = profiles.WinPath();
    EXPECT_TRUE(CreateVirtualStore(From(answers))->CopiesOf(c.folder).empty()) << ToUtf8(c.folder);
  }
}

// What wine, which does not virtualise, answers: not virtualised, and where the profiles and the
// user's local application data are.
TEST(Win32VirtualStoreTest, SystemAnswersUnderWine) {
  const VirtualStoreQueries system = SystemVirtualStoreQueries();
  EXPECT_FALSE(system.virtualised());
  EXPECT_FALSE(system.profiles_folder().empty());
  EXPECT_FALSE(system.local_app_data().empty());
  EXPECT_FALSE(system.network_drive(u"C:\\"));
}

}  // namespace
}  // namespace morvale
