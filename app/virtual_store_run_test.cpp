// Discovery and the change run with copies of the system folder elsewhere (Windows' VirtualStore):
// real files and a real engine, with the copy folders given by a fake virtual store.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/texts.h"
#include "platform/code_page.h"
#include "platform/profile_functions.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_virtual_store.h"
#include "testing/fake_window.h"
#include "testing/platform_quirks.h"
#include "testing/recording_file_system.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::FakeMessageBoxes;
using testing::FakeVirtualStore;
using testing::FakeWindow;
using testing::FileSystemRecord;
using testing::RecordingFileSystem;
using testing::TempDir;

constexpr char kOld[] = "[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n[Other]\r\nA=1\r\n";

class VirtualStoreRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.make_file_system = RecordingFileSystem::Factory(record_, /*wrap_real=*/true);
    services_.make_virtual_store = FakeVirtualStore::Factory(store_);
    services_.message_boxes = &boxes_;
  }

  std::unique_ptr<fMain> Load() {
    auto form = std::make_unique<fMain>(services_, window_, dir_.WinPath("inst"));
    form->Form_Load();
    boxes_.shown.clear();
    return form;
  }

  // The copy folder `relative` (under the test's folder), to be listed.
  CopyFolder Copy(const std::string& relative, bool through_real_folder = false) {
    return {dir_.WinPath(relative), through_real_folder};
  }

  std::string Value(const std::string& relative, const char* key) {
    const std::string file = ToAnsi(dir_.WinPath(relative));
    char buffer[64] = {};
    platform::GetPrivateProfileStringA("Unit", key, "(missing)", buffer, sizeof buffer,
                                       file.c_str());
    return buffer;
  }

  void ExpectChanged(const std::string& relative) {
    EXPECT_EQ(Value(relative, "ExciseTax"), "1.10") << relative;
    EXPECT_EQ(Value(relative, "OldExciseTax"), "1.08") << relative;
  }

  // The files whose size the run asked for, in order: one per file it went on to change.
  std::vector<std::string> SizedFiles() {
    std::vector<std::string> files;
    for (const std::string& call : record_->CallsOf("FileSize")) {
      files.push_back(call.substr(std::string("FileSize(").size(),
                                  call.size() - std::string("FileSize()").size()));
    }
    return files;
  }

  TempDir dir_;
  std::shared_ptr<FileSystemRecord> record_ = std::make_shared<FileSystemRecord>();
  FakeVirtualStore store_;
  PlatformServices services_;
  FakeMessageBoxes boxes_;
  FakeWindow window_;
};

// Not virtualised: every user's copy is listed after the real folder, and its files are changed by
// their own paths after the real ones; a copy folder that is missing or cannot be listed is passed
// over; nothing but the system files changes.
TEST_F(VirtualStoreRunTest, EveryUsersCopyIsChangedAfterTheRealFiles) {
  dir_.Write("inst/system/sysdat.ini", kOld);
  dir_.Write("u1/VirtualStore/inst/system/sysdat.ini", kOld);
  dir_.Write("u1/VirtualStore/inst/system/sysdat.txt", kOld);
  dir_.Write("u2/VirtualStore/inst/system/B_SYSDAT.INI", kOld);
  dir_.Write("u3/VirtualStore/inst/system/sysdat.ini", kOld);
  store_.copies = {Copy("u0/VirtualStore/inst/system"), Copy("u1/VirtualStore/inst/system"),
                   Copy("u3/VirtualStore/inst/system"), Copy("u2/VirtualStore/inst/system")};
  // u3's copy belongs to a user whose folder this one may not read.
  record_->failures.emplace(
      "GetFolder(" + ToUtf8(dir_.WinPath("u3/VirtualStore/inst/system")) + ")",
      RuntimeError(kErrPermissionDenied));

  auto form = Load();
  ASSERT_FALSE(form->Unloaded());
  EXPECT_EQ(store_.asked, std::vector<std::u16string>{dir_.WinPath("inst/system")});
  EXPECT_EQ(form->strSystemFiles(), std::vector<std::u16string>{u"sysdat.ini"});
  const std::u16string copy1 = dir_.WinPath("u1/VirtualStore/inst/system/sysdat.ini");
  const std::u16string copy2 = dir_.WinPath("u2/VirtualStore/inst/system/B_SYSDAT.INI");
  EXPECT_EQ(form->strCopyFiles(), (std::vector<std::u16string>{copy1, copy2}));

  boxes_.answers = {kMbResultOk};
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].prompt, texts::kSuccessPrompt);
  EXPECT_EQ(SizedFiles(), (std::vector<std::string>{ToUtf8(dir_.WinPath("inst/system/sysdat.ini")),
                                                    ToUtf8(copy1), ToUtf8(copy2)}));
  ExpectChanged("inst/system/sysdat.ini");
  ExpectChanged("u1/VirtualStore/inst/system/sysdat.ini");
  ExpectChanged("u2/VirtualStore/inst/system/B_SYSDAT.INI");
  EXPECT_EQ(dir_.Read("u1/VirtualStore/inst/system/sysdat.txt"), kOld);
  EXPECT_EQ(dir_.Read("u3/VirtualStore/inst/system/sysdat.ini"), kOld);
}

// A copy that cannot be written stops the run as a real file does, its error naming the copy.
TEST_F(VirtualStoreRunTest, CopyThatCannotBeWrittenStopsTheRunNamingIt) {
  dir_.Write("inst/system/sysdat.ini", kOld);
  const auto locked = dir_.Write("u1/VirtualStore/inst/system/sysdat.ini", kOld);
  dir_.Write("u2/VirtualStore/inst/system/sysdat.ini", kOld);
  store_.copies = {Copy("u1/VirtualStore/inst/system"), Copy("u2/VirtualStore/inst/system")};
  if (!testing::MakeReadOnly(locked)) GTEST_SKIP() << "read-only is not enforced here";
  auto form = Load();
  boxes_.answers = {kMbResultOk};
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  // The copy is named as the platform's user writes its path (slashes on Linux), with the
  // system's reason: a read-only file is ERROR_ACCESS_DENIED (5).
  std::filesystem::path shown = locked;
  EXPECT_EQ(boxes_.shown[1].prompt,
            texts::RunErrorPrompt(kErrPathFileAccess,
                                  texts::WriteRefusedDescription(shown.make_preferred().u16string(),
                                                                 platform::SystemErrorText(5))));
  ExpectChanged("inst/system/sysdat.ini");
  EXPECT_EQ(dir_.Read("u1/VirtualStore/inst/system/sysdat.ini"), kOld);
  EXPECT_EQ(dir_.Read("u2/VirtualStore/inst/system/sysdat.ini"), kOld);
}

// A copy under a profile whose name code page 932 cannot hold (𠮷田) is written through its short
// path (here a link standing for the 8.3 name Windows keeps), so every user's copy is reached; a
// profile without one stops the run there with error 52 naming the profile's folder alone, after
// the real files and the copies before it were changed.
TEST_F(VirtualStoreRunTest, CopyUnderAProfileTheCodePageCannotHoldGoesThroughItsShortPath) {
  const std::string unheld = "\xF0\xA0\xAE\xB7\xE7\x94\xB0";  // 𠮷田 in UTF-8
  for (const bool has_short_path : {true, false}) {
    const char* label = has_short_path ? "with a short path" : "without one";
    TempDir dir;
    dir.Write("inst/system/sysdat.ini", kOld);
    dir.Write("u1/VirtualStore/inst/system/sysdat.ini", kOld);
    dir.Write(unheld + "/VirtualStore/inst/system/sysdat.ini", kOld);
    const std::u16string copy = dir.WinPath(unheld + "/VirtualStore/inst/system");
    store_.copies = {{dir.WinPath("u1/VirtualStore/inst/system"), false}, {copy, false}};
    record_->short_paths[copy] = u"";
    if (has_short_path) {
      std::error_code error;
      std::filesystem::create_directory_symlink(dir.path() / unheld, dir.path() / "_~1", error);
      if (error) {
        std::printf("%s: skipped, no link here (%s)\n", label, error.message().c_str());
        continue;
      }
      record_->short_paths[copy] = dir.WinPath("_~1/VirtualStore/inst/system");
    }
    auto form = std::make_unique<fMain>(services_, window_, dir.WinPath("inst"));
    form->Form_Load();
    boxes_.shown.clear();
    boxes_.answers = {kMbResultOk};
    form->Command1_Click();
    ASSERT_EQ(boxes_.shown.size(), 2u) << label;
    const auto value = [&dir](const std::string& relative, const char* key) {
      const std::string file = ToAnsi(dir.WinPath(relative));
      char buffer[64] = {};
      platform::GetPrivateProfileStringA("Unit", key, "(missing)", buffer, sizeof buffer,
                                         file.c_str());
      return std::string(buffer);
    };
    EXPECT_EQ(value("inst/system/sysdat.ini", "ExciseTax"), "1.10") << label;
    EXPECT_EQ(value("u1/VirtualStore/inst/system/sysdat.ini", "ExciseTax"), "1.10") << label;
    const std::string unheld_file = unheld + "/VirtualStore/inst/system/sysdat.ini";
    if (has_short_path) {
      EXPECT_EQ(boxes_.shown[1].prompt, texts::kSuccessPrompt) << label;
      EXPECT_NE(dir.Read(unheld_file).find("ExciseTax=1.10\r\nOldExciseTax=1.08\r\n"),
                std::string::npos)
          << label;
    } else {
      EXPECT_EQ(boxes_.shown[1].prompt,
                texts::RunErrorPrompt(kErrBadFileName,
                                      texts::kUnrepresentableFolderDescription + FromUtf8(unheld)))
          << label;
      EXPECT_EQ(dir.Read(unheld_file), kOld) << label;
    }
  }
}

// Virtualised: the process's own copy adds only the names the real folder does not list (in any
// case), each once, after the real ones, and they are written through the real folder, where
// Windows redirects them (here, with no redirection, they land in the real folder).
TEST_F(VirtualStoreRunTest, OwnCopyAddsOnlyItsOwnNamesWrittenThroughTheRealFolder) {
  dir_.Write("inst/system/sysdat.ini", kOld);
  dir_.Write("inst/system/b_sysdat.ini", kOld);
  dir_.Write("own/VirtualStore/inst/system/SYSDAT.INI", kOld);
  dir_.Write("own/VirtualStore/inst/system/t_sysdat5.ini", kOld);
  dir_.Write("own/VirtualStore/inst/system/sysdat.txt", kOld);
  store_.copies = {Copy("own/VirtualStore/inst/system", /*through_real_folder=*/true)};

  auto form = Load();
  ASSERT_FALSE(form->Unloaded());
  ASSERT_EQ(form->strSystemFiles().size(), 3u);
  EXPECT_EQ(form->strSystemFiles()[2], u"t_sysdat5.ini");
  EXPECT_TRUE(form->strCopyFiles().empty());

  boxes_.answers = {kMbResultOk};
  form->Command1_Click();
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].prompt, texts::kSuccessPrompt);
  EXPECT_EQ(SizedFiles().size(), 2u) << "t_sysdat5.ini is not in the real folder here";
  EXPECT_EQ(record_->CallsOf("FileExists").back(),
            "FileExists(" + ToUtf8(dir_.WinPath("inst/system/t_sysdat5.ini")) + ")");
  ExpectChanged("inst/system/sysdat.ini");
  ExpectChanged("inst/system/b_sysdat.ini");
  EXPECT_EQ(dir_.Read("own/VirtualStore/inst/system/SYSDAT.INI"), kOld);
  EXPECT_EQ(dir_.Read("own/VirtualStore/inst/system/t_sysdat5.ini"), kOld);
}

// System files found only in a copy keep the program running: they are what the application
// reads.
TEST_F(VirtualStoreRunTest, FilesOnlyInACopyAreFound) {
  std::filesystem::create_directories(dir_.path() / "inst" / "system");
  dir_.Write("u1/VirtualStore/inst/system/sysdat.ini", kOld);
  store_.copies = {Copy("u1/VirtualStore/inst/system")};
  auto form = Load();
  EXPECT_FALSE(form->Unloaded());
  EXPECT_EQ(form->strCopyFiles().size(), 1u);
}

}  // namespace
}  // namespace morvale
