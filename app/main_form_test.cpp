#include "app/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/texts.h"
#include "platform/file_system.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/platform_quirks.h"
#include "testing/recording_file_system.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::FakeMessageBoxes;
using testing::FakeWindow;
using testing::FileSystemRecord;
using testing::RecordingFileSystem;
using testing::TempDir;

class DiscoveryTest : public ::testing::Test {
 protected:
  std::unique_ptr<fMain> Load() {
    // The real file system, with every call recorded.
    services_.make_file_system = RecordingFileSystem::Factory(record_, /*wrap_real=*/true);
    services_.message_boxes = &boxes_;
    auto form = std::make_unique<fMain>(services_, window_, dir_.WinPath());
    form->Form_Load();
    return form;
  }

  void ExpectStartupError(const fMain& form) {
    EXPECT_TRUE(form.Unloaded());
    EXPECT_EQ(form.ExitStatus(), 1);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].prompt, texts::kStartupErrorPrompt);
    EXPECT_EQ(boxes_.shown[0].style, kMbCritical);
    EXPECT_EQ(boxes_.shown[0].caption, std::u16string(texts::kStartupCaption));
    EXPECT_EQ(window_.label, u"");
  }

  TempDir dir_;
  PlatformServices services_;
  FakeMessageBoxes boxes_;
  FakeWindow window_;
  std::shared_ptr<FileSystemRecord> record_ = std::make_shared<FileSystemRecord>();
};

TEST_F(DiscoveryTest, CollectsMatchingNamesBareInListingOrder) {
  const char* matching[] = {"sysdat.ini",   "SYSDAT.INI",     "b_sysdat.ini", "t_sysdat5.ini",
                            "sysdat99.ini", "old_sysdat.ini", "xsysdat1.ini"};
  const char* other[] = {"sysdat.txt",
                         "sysdat123.ini",
                         "sysdat.ini.bak",
                         "sysdat100.ini",
                         "sysdat\xEF\xBC\x91.ini" /* full-width 1 */,
                         "ｓｙｓｄａｔ.ini"};
  for (const char* name : matching) dir_.Write(std::string("system/") + name, "[Unit]\r\n");
  for (const char* name : other) dir_.Write(std::string("system/") + name, "[Unit]\r\n");
  std::filesystem::create_directories(dir_.path() / "system" / "sysdat2.ini");  // a folder
  dir_.Write("system/sub/sysdat3.ini", "");                                     // not searched

  auto form = Load();
  ASSERT_FALSE(form->Unloaded());
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(window_.label, texts::kLabelText);
  EXPECT_EQ(form->strAppPath(), dir_.WinPath() + u"\\");

  // The listing order is the file-system object's: compare with it, not with a sorted list.
  std::vector<std::u16string> expected;
  for (const File& file : CreateFileSystem()->GetFolder(dir_.WinPath("system"))->Files()) {
    const std::string name = ToUtf8(file.Name());
    if (std::find(std::begin(matching), std::end(matching), name) != std::end(matching)) {
      expected.push_back(file.Name());
    }
  }
  EXPECT_EQ(form->strSystemFiles(), expected);
}

// FindSystemFiles keeps the order of the listing it is given and sorts nothing itself: here a
// listing by code unit ('B' before 'a'), which is no order Windows or the Linux object lists in.
TEST_F(DiscoveryTest, KeepsTheListingsOrder) {
  services_.make_file_system = RecordingFileSystem::Factory(record_);
  services_.message_boxes = &boxes_;
  const std::u16string system = dir_.WinPath() + u"\\system\\";
  record_->folders.insert(dir_.WinPath() + u"\\system");
  for (const char16_t* name : {u"a_sysdat.ini", u"B_sysdat.ini", u"_sysdat.ini", u"~sysdat.ini"}) {
    record_->files.insert(system + name);
  }
  auto form = std::make_unique<fMain>(services_, window_, dir_.WinPath());
  form->Form_Load();
  EXPECT_EQ(form->strSystemFiles(), (std::vector<std::u16string>{u"B_sysdat.ini", u"_sysdat.ini",
                                                                 u"a_sysdat.ini", u"~sysdat.ini"}));
}

TEST_F(DiscoveryTest, NoFolderShowsStartupErrorWithoutListing) {
  auto form = Load();
  ExpectStartupError(*form);
  EXPECT_TRUE(record_->CallsOf("GetFolder").empty());
}

TEST_F(DiscoveryTest, EmptyFolderOrNoMatchShowsStartupError) {
  std::filesystem::create_directory(dir_.path() / "system");
  {
    auto form = Load();
    ExpectStartupError(*form);
    EXPECT_TRUE(form->strSystemFiles().empty());
  }
  boxes_.shown.clear();
  dir_.Write("system/sysdat.txt", "");
  dir_.Write("system/sysdat123.ini", "");
  auto form = Load();
  ExpectStartupError(*form);
}

TEST_F(DiscoveryTest, UnlistableFolderShowsItsErrorAndEnds) {
  dir_.Write("system/sysdat.ini", "");
  // As an unreadable folder does.
  record_->failures.emplace("GetFolder(" + ToUtf8(dir_.WinPath("system")) + ")",
                            RuntimeError(kErrPermissionDenied));
  auto form = Load();
  EXPECT_TRUE(form->Unloaded());
  EXPECT_EQ(form->ExitStatus(), 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].prompt, u"70\r\n書き込みできません。");
  EXPECT_EQ(boxes_.shown[0].style, kMbCritical);
  EXPECT_EQ(boxes_.shown[0].caption, std::u16string(texts::kStartupCaption));
}

// The system folder is found in any case of its name, as Windows finds it: the exact name where
// there are several, else the first in the listing's order (only a case-sensitive file system
// holds several).
TEST_F(DiscoveryTest, SystemFolderIsFoundInAnyCase) {
  struct Case {
    std::vector<const char*> folders;
    const char* found;
  } cases[] = {
      {{"System"}, "System"},
      {{"SYSTEM"}, "SYSTEM"},
      {{"sYsTeM", "system", "SYSTEM"}, "system"},
      {{"System", "SYSTEM"}, "SYSTEM"},  // listed before "System": 'Y' < 'y'
  };
  services_.make_file_system = [] { return CreateFileSystem(); };
  services_.message_boxes = &boxes_;
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* folder : c.folders) {
      dir.Write(std::string(folder) + "/" + folder + "_sysdat.ini", "[Unit]\r\n");
    }
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()),
                                       std::filesystem::directory_iterator());
    if (entries != static_cast<std::ptrdiff_t>(c.folders.size())) continue;  // case folded
    fMain form(services_, window_, dir.WinPath());
    form.Form_Load();
    ASSERT_FALSE(form.Unloaded()) << c.found;
    // Windows takes the name as given and finds the folder itself.
    EXPECT_EQ(form.strSystemFolder(), dir.WinPath(testing::RunningUnderWine() ? "system" : c.found))
        << c.found;
    EXPECT_EQ(form.strSystemFiles(),
              std::vector<std::u16string>{FromUtf8(c.found) + u"_sysdat.ini"})
        << c.found;
  }
}

TEST(MainFormTest, LabelHasFiveLinesTheThirdEmpty) {
  std::u16string_view text = texts::kLabelText;
  std::vector<std::u16string_view> lines;
  for (size_t pos = 0;;) {
    const size_t end = text.find(u"\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    if (end == std::u16string_view::npos) break;
    pos = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], u"Vanteo賃貸版の消費税率を１０％に変更します。");
  EXPECT_EQ(lines[2], u"");
  EXPECT_EQ(lines[4], u"実データの変更作業はツールでは行いませんのでご注意ください。");
  EXPECT_EQ(text.find(u'\n', text.size() - 1), std::u16string_view::npos);
}

TEST(MainFormTest, EscapeRegExp) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"a.b", u"a\\.b"}, {u"\\.", u"\\\\\\."}, {u"(1+1)", u"\\(1\\+1\\)"},
      {u"[x]", u"\\[x]"}, {u"", u""},           {u"$*?^{|}-/", u"\\$\\*\\?\\^\\{\\|}-/"},
  };
  for (const auto& c : cases) EXPECT_EQ(fMain::EscapeRegExp(c.in), c.out) << ToUtf8(c.in);
}

}  // namespace
}  // namespace morvale
