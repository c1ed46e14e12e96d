#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pathutil/shlwvb.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/recording_file_system.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::FakeMessageBoxes;
using testing::FileSystemRecord;
using testing::RecordingFileSystem;

std::vector<std::string> Calls(const char* operation, const std::vector<std::u16string>& paths) {
  std::vector<std::string> calls;
  calls.reserve(paths.size());
  for (const auto& path : paths) calls.push_back(std::string(operation) + "(" + ToUtf8(path) + ")");
  return calls;
}

// Which folders the walk asks about, in order, against a file system that has none of them yet.
TEST(ShlwVBDirectoryTest, FoldersAskedAboutInOrder) {
  struct Case {
    const char16_t* argument;
    const char16_t* drive;  // what GetDriveName answers
    std::vector<std::u16string> asked;
    std::vector<std::u16string> created;
  } cases[] = {
      {u"C:\\data\\a\\b",
       u"C:",
       {u"C:\\data\\", u"C:\\data\\a\\", u"C:\\data\\a\\b\\"},
       {u"C:\\data\\", u"C:\\data\\a\\", u"C:\\data\\a\\b\\"}},
      {u"C:\\data\\a\\b\\",
       u"C:",
       {u"C:\\data\\", u"C:\\data\\a\\", u"C:\\data\\a\\b\\"},
       {u"C:\\data\\", u"C:\\data\\a\\", u"C:\\data\\a\\b\\"}},
      {u"C:\\", u"C:", {}, {}},
      {u"C:", u"C:", {}, {}},
      {u"\\\\srv\\share\\x\\y",
       u"\\\\srv\\share",
       {u"\\\\srv\\share\\x\\", u"\\\\srv\\share\\x\\y\\"},
       {u"\\\\srv\\share\\x\\", u"\\\\srv\\share\\x\\y\\"}},
      {u"\\\\srv\\share", u"\\\\srv\\share", {}, {}},
      {u"\\a\\b", u"", {u"\\a\\", u"\\a\\b\\"}, {u"\\a\\", u"\\a\\b\\"}},
      // Two backslashes in a row: the folder is asked about again and found.
      {u"C:\\a\\\\b", u"C:", {u"C:\\a\\", u"C:\\a\\", u"C:\\a\\b\\"}, {u"C:\\a\\", u"C:\\a\\b\\"}},
      {u"", u"", {}, {}},
      // A relative path is walked from the current folder, its first character kept.
      {u"a\\b", u"", {u"a\\", u"a\\b\\"}, {u"a\\", u"a\\b\\"}},
      {u"C:x\\y", u"C:", {u"C:x\\", u"C:x\\y\\"}, {u"C:x\\", u"C:x\\y\\"}},
      // The last component is a folder too.
      {u"C:\\work\\report.txt",
       u"C:",
       {u"C:\\work\\", u"C:\\work\\report.txt\\"},
       {u"C:\\work\\", u"C:\\work\\report.txt\\"}},
  };
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.argument);
    auto record = std::make_shared<FileSystemRecord>();
    if (*c.drive) record->drives = {c.drive};
    FakeMessageBoxes boxes;
    const PlatformServices services{RecordingFileSystem::Factory(record), &boxes};
    cShlwVB shlwvb(services);

    EXPECT_TRUE(shlwvb.VBMakeSureDirectoryPathExists(c.argument)) << label;
    EXPECT_EQ(record->CallsOf("GetDriveName").size(), 1u) << label;
    EXPECT_EQ(record->CallsOf("FolderExists"), Calls("FolderExists", c.asked)) << label;
    EXPECT_EQ(record->CallsOf("CreateFolder"), Calls("CreateFolder", c.created)) << label;
    EXPECT_TRUE(boxes.shown.empty()) << label;
    EXPECT_EQ(record->made, 1) << label;
    EXPECT_EQ(record->released, 1) << label;
  }
}

// A failing call stops the walk there; the error box shows its number and description.
TEST(ShlwVBDirectoryTest, FailureStopsTheWalkAndShowsTheErrorBox) {
  struct Case {
    const char16_t* argument;
    const char* failing_call;
    int32_t number;
    const char16_t* description;
    std::vector<std::u16string> created;  // before the failure
    size_t calls;                         // made in all, the failing one included
  } cases[] = {
      {u"Q:\\x", "GetDriveName(Q:\\x\\)", 68, u"デバイスが準備されていません。", {}, 1},
      {u"C:\\a\\b", "FolderExists(C:\\a\\b\\)", 70, u"書き込みできません。", {u"C:\\a\\"}, 4},
      {u"C:\\a\\b\\c",
       "CreateFolder(C:\\a\\b\\)",
       58,
       u"既に同名のファイルが存在しています。",
       {u"C:\\a\\"},
       5},
      {u"\\\\srv\\share\\x",
       "CreateFolder(\\\\srv\\share\\x\\)",
       76,
       u"パスが見つかりません。",
       {},
       3},
  };
  for (const auto& c : cases) {
    const std::string label = ToUtf8(c.argument);
    auto record = std::make_shared<FileSystemRecord>();
    record->drives = {u"C:", u"Q:", u"\\\\srv\\share"};
    record->failures.emplace(c.failing_call, RuntimeError(c.number, c.description));
    FakeMessageBoxes boxes;
    const PlatformServices services{RecordingFileSystem::Factory(record), &boxes};
    cShlwVB shlwvb(services);

    EXPECT_FALSE(shlwvb.VBMakeSureDirectoryPathExists(c.argument)) << label;
    EXPECT_EQ(record->calls.size(), c.calls) << label;
    EXPECT_EQ(record->calls.back(), c.failing_call) << label;
    // CreateFolder of the failing call is recorded but did not create.
    std::vector<std::string> created = Calls("CreateFolder", c.created);
    if (std::string(c.failing_call).rfind("CreateFolder", 0) == 0)
      created.push_back(c.failing_call);
    EXPECT_EQ(record->CallsOf("CreateFolder"), created) << label;
    ASSERT_EQ(boxes.shown.size(), 1u) << label;
    EXPECT_EQ(boxes.shown[0].prompt, FromUtf8(std::to_string(c.number)) + u"\r\n" + c.description)
        << label;
    EXPECT_EQ(boxes.shown[0].style, kMbCritical) << label;
    EXPECT_EQ(boxes.shown[0].caption, std::nullopt) << label;
    EXPECT_EQ(record->released, record->made) << label;
  }
}

// On real folders under a temporary folder (a rooted path on this platform).
TEST(ShlwVBDirectoryTest, RealFolders) {
  struct Case {
    const char* argument;  // under the temporary folder, in Windows form
    std::vector<const char*> existing_folders;
    const char* blocking_file;  // a file standing where a folder is to be, or null
    bool result;
    std::vector<const char*> folders_after;
    size_t create_calls;
  } cases[] = {
      {"a\\b\\c", {}, nullptr, true, {"a", "a/b", "a/b/c"}, 3},
      {"a\\b", {"a/b"}, nullptr, true, {"a", "a/b"}, 0},
      {"a\\\\b", {}, nullptr, true, {"a", "a/b"}, 2},
      {"a\\b\\", {}, nullptr, true, {"a", "a/b"}, 2},
      {"a\\b\\c", {}, "a/b", false, {"a"}, 1},  // writing the file made "a"
  };
  for (const auto& c : cases) {
    const std::string label = c.argument;
    testing::TempDir dir;
    for (const char* folder : c.existing_folders)
      std::filesystem::create_directories(dir.path() / folder);
    if (c.blocking_file) dir.Write(c.blocking_file, "x");
    auto record = std::make_shared<FileSystemRecord>();
    FakeMessageBoxes boxes;
    const PlatformServices services{RecordingFileSystem::Factory(record, /*wrap_real=*/true),
                                    &boxes};
    cShlwVB shlwvb(services);

    EXPECT_EQ(shlwvb.VBMakeSureDirectoryPathExists(dir.WinPath(c.argument)), c.result) << label;
    for (const char* folder : c.folders_after) {
      EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder)) << label << ": " << folder;
    }
    EXPECT_EQ(record->CallsOf("CreateFolder").size(), c.create_calls) << label;
    if (c.result) {
      EXPECT_TRUE(boxes.shown.empty()) << label;
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u) << label;
      EXPECT_EQ(boxes.shown[0].prompt.rfind(u"58\r\n", 0), 0u) << label;  // file already exists
      EXPECT_EQ(boxes.shown[0].style, kMbCritical) << label;
      EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / c.blocking_file)) << label;
    }
  }
}

}  // namespace
}  // namespace morvale
