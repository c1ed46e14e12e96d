// The change run through the real engine on real files, with a scripted window and boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/main_form.h"
#include "app/texts.h"
#include "platform/code_page.h"
#include "platform/profile_functions.h"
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
using testing::TempDir;

constexpr char kFile1[] =
    "; \x83\x56\x83\x58\x83\x65\x83\x80\x90\xdd\x92\xe8\r\n"  // ; システム設定
    "[System]\r\nName=\x95\x5c\x8e\xa6\r\n\r\n"               // Name=表示
    "[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\nRound=1\r\n\r\n[Other]\r\nA=1\r\n";
constexpr char kFile1After[] =
    "; \x83\x56\x83\x58\x83\x65\x83\x80\x90\xdd\x92\xe8\r\n"
    "[System]\r\nName=\x95\x5c\x8e\xa6\r\n\r\n"
    "[Unit]\r\nExciseTax=1.10\r\nOldExciseTax=1.08\r\nRound=1\r\n\r\n[Other]\r\nA=1\r\n";
constexpr char kFile2[] =
    "[Unit]\nExciseTax = 1.08\nOldExciseTax=1.05\n";  // LF only; the spacing around = stays
constexpr char kFile2After[] = "[Unit]\nExciseTax = 1.10\r\nOldExciseTax=1.08\r\n";
constexpr char kFile3[] = "[Main]\r\nX=1\r\n";  // no Unit section yet
constexpr char kFile3After[] = "[Main]\r\nX=1\r\n[Unit]\r\nExciseTax=1.10\r\nOldExciseTax=1.08\r\n";

class ChangeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("system/a_sysdat.ini", kFile1);
    dir_.Write("system/b_sysdat.ini", kFile2);
    dir_.Write("system/c_sysdat.ini", kFile3);
    services_.make_file_system = [] { return CreateFileSystem(); };
    services_.message_boxes = &boxes_;
  }

  // Loads the form and returns it, with the boxes of the load step forgotten. The three files are
  // listed in the folder's listing order, which no test assumes: a test that needs the 1st, 2nd or
  // 3rd file takes its name from strSystemFiles().
  std::unique_ptr<fMain> Load() {
    auto form = std::make_unique<fMain>(services_, window_, dir_.WinPath());
    form->Form_Load();
    EXPECT_FALSE(form->Unloaded());
    boxes_.shown.clear();
    return form;
  }

  std::string Bytes(const char* name) { return dir_.Read(std::string("system/") + name); }

  // A value of section Unit of a system file, read back through the platform's own function.
  std::string UnitValue(const char* name, const char* key) {
    const std::string file = ToAnsi(dir_.WinPath(std::string("system\\") + name));
    char buffer[64] = {};
    platform::GetPrivateProfileStringA("Unit", key, "(missing)", buffer, sizeof buffer,
                                       file.c_str());
    return buffer;
  }

  // A file after the run: the two values everywhere, and the bytes where the platform keeps every
  // line it does not change (wine rewrites the whole file, so there only the values are checked).
  void ExpectChanged(const char* name, const char* after) {
    EXPECT_EQ(UnitValue(name, "ExciseTax"), "1.10") << name;
    EXPECT_EQ(UnitValue(name, "OldExciseTax"), "1.08") << name;
    if (!testing::RunningUnderWine()) {
      EXPECT_EQ(Bytes(name), after) << name;
    }
  }

  void ExpectUnchanged() {
    EXPECT_EQ(Bytes("a_sysdat.ini"), kFile1);
    EXPECT_EQ(Bytes("b_sysdat.ini"), kFile2);
    EXPECT_EQ(Bytes("c_sysdat.ini"), kFile3);
  }

  TempDir dir_;
  PlatformServices services_;
  FakeMessageBoxes boxes_;
  FakeWindow window_;
};

TEST_F(ChangeRunTest, CancelChangesNothingAndShowsNothingMore) {
  auto form = Load();
  boxes_.answers = {kMbResultCancel};
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].prompt, texts::kConfirmPrompt);
  EXPECT_EQ(boxes_.shown[0].style, kMbOkCancel + kMbQuestion + kMbDefaultButton2);
  EXPECT_EQ(boxes_.shown[0].caption, std::u16string(texts::kConfirmCaption));
  EXPECT_TRUE(window_.enabled_changes.empty());
  ExpectUnchanged();
}

TEST_F(ChangeRunTest, OkWritesEveryFileAndReportsSuccessWhileDisabled) {
  auto form = Load();
  bool enabled_at_success = true;
  boxes_.on_show = [&](const testing::ShownBox& box) {
    if (box.style == kMbInformation) enabled_at_success = window_.enabled;
  };
  boxes_.answers = {kMbResultOk};
  form->Command1_Click();

  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].prompt, texts::kSuccessPrompt);
  EXPECT_EQ(boxes_.shown[1].style, kMbInformation);
  EXPECT_EQ(boxes_.shown[1].caption, std::u16string(texts::kSuccessCaption));
  EXPECT_FALSE(enabled_at_success);
  EXPECT_EQ(window_.enabled_changes, (std::vector<bool>{false, true}));
  // Only the two Unit lines change; a new Unit section gets ExciseTax before OldExciseTax.
  ExpectChanged("a_sysdat.ini", kFile1After);
  ExpectChanged("b_sysdat.ini", kFile2After);
  ExpectChanged("c_sysdat.ini", kFile3After);

  // A second run leaves the files as the first did.
  form->Command1_Click();
  ExpectChanged("a_sysdat.ini", kFile1After);
  ExpectChanged("b_sysdat.ini", kFile2After);
  ExpectChanged("c_sysdat.ini", kFile3After);
  EXPECT_EQ(boxes_.shown.size(), 4u);
}

TEST_F(ChangeRunTest, DeletedFilesAreSkippedSilently) {
  auto form = Load();
  std::filesystem::remove(dir_.path() / "system" / "b_sysdat.ini");
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].style, kMbInformation);
  ExpectChanged("a_sysdat.ini", kFile1After);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "system" / "b_sysdat.ini"));
  ExpectChanged("c_sysdat.ini", kFile3After);

  // With every file gone nothing is written and success is still reported.
  std::filesystem::remove(dir_.path() / "system" / "a_sysdat.ini");
  std::filesystem::remove(dir_.path() / "system" / "c_sysdat.ini");
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[3].style, kMbInformation);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "system"));
}

// A refused write is a failure: the run stops at that file and says which one, never "success".
TEST_F(ChangeRunTest, RefusedWriteStopsTheRunAndNamesTheFile) {
  auto form = Load();
  ASSERT_EQ(form->strSystemFiles().size(), 3u);
  // The listing order decides which file is second; make that one read-only.
  const std::u16string second = form->strSystemFiles()[1];
  const auto second_path = dir_.path() / "system" / ToUtf8(second);
  const std::string second_before = testing::ReadFileBytes(second_path);
  if (!testing::MakeReadOnly(second_path)) GTEST_SKIP() << "read-only is not enforced here";

  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);  // confirmation and the error box, no success box
  EXPECT_EQ(boxes_.shown[1].style, kMbExclamation);
  EXPECT_EQ(boxes_.shown[1].caption, std::nullopt);
  // The detail ends in the system's reason: a read-only file is ERROR_ACCESS_DENIED (5).
  EXPECT_EQ(boxes_.shown[1].prompt, std::u16string(texts::kErrorNumberLabel) + u"75\r\n" +
                                        texts::kErrorDetailLabel + texts::kWriteRefusedDescription +
                                        second + u"\r\n" + platform::SystemErrorText(5));
  EXPECT_EQ(window_.enabled_changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(testing::ReadFileBytes(second_path), second_before);

  const std::u16string first = form->strSystemFiles()[0];
  const std::u16string third = form->strSystemFiles()[2];
  const std::string first_after = Bytes(ToUtf8(first).c_str());
  EXPECT_NE(first_after.find("ExciseTax=1.10\r\nOldExciseTax=1.08\r\n"), std::string::npos);
  const std::string third_now = Bytes(ToUtf8(third).c_str());
  EXPECT_EQ(third_now.find("1.10"), std::string::npos)
      << "the file after the failing one was written";
}

// A name the ANSI code page cannot hold would reach the platform as another name (é becomes e).
TEST_F(ChangeRunTest, NameOutsideTheCodePageIsRefusedNotRedirected) {
  std::filesystem::remove_all(dir_.path() / "system");
  dir_.Write("system/caf\xC3\xA9_sysdat.ini", kFile3);  // café_sysdat.ini
  auto form = Load();
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].style, kMbExclamation);
  EXPECT_EQ(boxes_.shown[1].prompt.substr(0, 10),
            std::u16string(texts::kErrorNumberLabel) + u"52\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "system" / "cafe_sysdat.ini"));
  EXPECT_EQ(dir_.Read("system/caf\xC3\xA9_sysdat.ini"), kFile3);
}

// The room for a rewrite of the whole file (its size, what the change adds, the margin) is checked
// before each file: one byte short stops the run at that file with error 61 naming it, before a
// byte of it changes; exactly enough lets it through.
TEST_F(ChangeRunTest, FileWithoutRoomForItsRewriteStopsTheRunBeforeItChanges) {
  auto record = std::make_shared<testing::FileSystemRecord>();
  services_.make_file_system = testing::RecordingFileSystem::Factory(record, /*wrap_real=*/true);
  auto form = Load();
  const std::u16string first = form->strSystemFiles()[0];
  const uint64_t needed = std::filesystem::file_size(dir_.path() / "system" / ToUtf8(first)) +
                          kChangeAddsAtMost + kRoomMargin;
  record->free_space = needed - 1;
  boxes_.answers = {kMbResultOk};
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].prompt,
            texts::RunErrorPrompt(kErrDiskFull, texts::kNoRoomDescription + first));
  ExpectUnchanged();

  record->free_space = needed;
  boxes_.shown.clear();
  form->Command1_Click();
  ASSERT_GE(boxes_.shown.size(), 2u);
  EXPECT_EQ(Bytes(ToUtf8(first).c_str()).find("1.08\r\nOldExciseTax=1.05"), std::string::npos)
      << "the first file was not changed with room enough for it";
}

// An installation folder whose name the code page cannot hold is written through its short path
// where that path survives the code page (here a link standing for Windows' 8.3 name, naming the
// same folder); without one, or with one the code page cannot hold either, error 52 names the part
// of the path the code page cannot hold, not the whole path, and nothing is written.
TEST_F(ChangeRunTest, FolderNameOutsideTheCodePageIsReachedThroughItsShortPath) {
  struct Case {
    const char* label;
    const char* short_name;  // a link beside the folder, or nullptr for none
    bool written;
  };
  const Case cases[] = {
      {"no short path", nullptr, false},
      {"a short path the code page holds", "RESIDE~1", true},
      {"a short path the code page cannot hold", "R\xC3\xA9SIDE~1", false},
  };
  for (const Case& c : cases) {
    TempDir other;
    other.Write("R\xC3\xA9sidence Vanteo/system/sysdat.ini", kFile3);  // Résidence Vanteo
    auto record = std::make_shared<testing::FileSystemRecord>();
    services_.make_file_system = testing::RecordingFileSystem::Factory(record, /*wrap_real=*/true);
    const std::u16string folder = other.WinPath("R\xC3\xA9sidence Vanteo\\system");
    record->short_paths[folder] = u"";
    if (c.short_name != nullptr) {
      std::error_code error;
      std::filesystem::create_directory_symlink(other.path() / "R\xC3\xA9sidence Vanteo",
                                                other.path() / c.short_name, error);
      if (error) {
        std::printf("%s: skipped, no link here (%s)\n", c.label, error.message().c_str());
        continue;
      }
      record->short_paths[folder] = other.WinPath(std::string(c.short_name) + "\\system");
    }
    auto form =
        std::make_unique<fMain>(services_, window_, other.WinPath("R\xC3\xA9sidence Vanteo"));
    form->Form_Load();
    ASSERT_FALSE(form->Unloaded()) << c.label;
    boxes_.shown.clear();
    boxes_.answers = {kMbResultOk};
    form->Command1_Click();
    ASSERT_EQ(boxes_.shown.size(), 2u) << c.label;
    if (c.written) {
      EXPECT_EQ(boxes_.shown[1].prompt, texts::kSuccessPrompt) << c.label;
      EXPECT_EQ(other.Read("R\xC3\xA9sidence Vanteo/system/sysdat.ini"), kFile3After) << c.label;
    } else {
      EXPECT_EQ(boxes_.shown[1].prompt,
                texts::RunErrorPrompt(kErrBadFileName, texts::kUnrepresentableFolderDescription +
                                                           FromUtf8("R\xC3\xA9sidence Vanteo")))
          << c.label;
      EXPECT_EQ(other.Read("R\xC3\xA9sidence Vanteo/system/sysdat.ini"), kFile3) << c.label;
    }
  }
}

}  // namespace
}  // namespace morvale
