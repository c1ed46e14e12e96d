#include "app/program_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include "platform/message_box.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/temp_dir.h"

namespace morvale {
namespace {

using testing::FakeMessageBoxes;
using testing::FakeWindow;
using testing::TempDir;

// The expected box of an error nothing else handled: number, CR LF, description, critical style.
void ExpectUnhandledBox(const FakeMessageBoxes& boxes, int32_t number, const char* what) {
  ASSERT_EQ(boxes.shown.size(), 1u) << what;
  EXPECT_EQ(boxes.shown[0].prompt, NumberAndDescription(RuntimeError(number))) << what;
  EXPECT_EQ(boxes.shown[0].style, kMbCritical) << what;
}

// An error that escapes the load step (here from making the file-system object) is shown once, the
// window is never shown, and the status is 1, whatever the kind of exception.
TEST(ProgramStartTest, AnErrorEscapingTheLoadStepIsShownOnceAndEndsWithStatusOne) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<FileSystem>()> make_file_system;
    int32_t shown_number;
  } cases[] = {
      {"run-time error",
       []() -> std::unique_ptr<FileSystem> { throw RuntimeError(kErrDiskNotReady); },
       kErrDiskNotReady},
      {"out of memory", []() -> std::unique_ptr<FileSystem> { throw std::bad_alloc(); },
       kErrOutOfMemory},
      {"other exception", []() -> std::unique_ptr<FileSystem> { throw std::logic_error("x"); },
       kErrInternal},
      {"not an exception class", []() -> std::unique_ptr<FileSystem> { throw 42; }, kErrInternal},
  };
  for (const auto& c : cases) {
    FakeMessageBoxes boxes;
    FakeWindow window;
    const PlatformServices services{c.make_file_system, &boxes};
    bool shown = false;
    const int status = RunProgram(services, window, u"C:\\x", [&](const std::function<void()>&) {
      shown = true;
      return true;
    });
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_FALSE(shown) << c.what;
    ExpectUnhandledBox(boxes, c.shown_number, c.what);
  }
}

class ProgramStartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "system");
    dir_.Write("system/sysdat.ini", "[Unit]\r\nExciseTax=1.08\r\n");
    services_.make_file_system = [] { return CreateFileSystem(); };
    services_.message_boxes = &boxes_;
  }

  TempDir dir_;
  FakeMessageBoxes boxes_;
  FakeWindow window_;
  PlatformServices services_;
};

// A loaded form shows the window; its status is 0 after the window closes.
TEST_F(ProgramStartWindowTest, ShowsTheWindowAfterTheLoadStepAndEndsWithStatusZero) {
  int shown = 0;
  const int status = RunProgram(services_, window_, dir_.WinPath(),
                                [&](const std::function<void()>&) { return ++shown, true; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_FALSE(window_.label.empty());
}

// The start-up error the load step shows itself (no system folder) is not shown twice.
TEST_F(ProgramStartWindowTest, TheLoadStepsOwnStartupErrorEndsWithoutTheWindow) {
  bool shown = false;
  const int status = RunProgram(services_, window_, dir_.WinPath("missing"),
                                [&](const std::function<void()>&) { return shown = true; });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

// An error escaping a click (here the confirmation box itself failing) is shown and the window
// stays: the click returns normally and further clicks still run.
TEST_F(ProgramStartWindowTest, AnErrorEscapingAClickIsShownAndTheWindowStays) {
  boxes_.on_show = [](const testing::ShownBox& box) {
    if (box.style != kMbCritical) throw std::runtime_error("box failed");
  };
  const int status =
      RunProgram(services_, window_, dir_.WinPath(), [&](const std::function<void()>& click) {
        EXPECT_NO_THROW(click());
        EXPECT_NO_THROW(click());
        return true;
      });
  EXPECT_EQ(status, 0);
  // Each click: the confirmation that failed, then the error box for it.
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[1].prompt, NumberAndDescription(RuntimeError(kErrInternal)));
  EXPECT_EQ(boxes_.shown[3].prompt, NumberAndDescription(RuntimeError(kErrInternal)));
  EXPECT_TRUE(window_.enabled);
}

// A window that cannot be made is reported as an internal error, with status 1.
TEST_F(ProgramStartWindowTest, AWindowThatCannotBeShownIsReportedWithStatusOne) {
  const int status = RunProgram(services_, window_, dir_.WinPath(),
                                [](const std::function<void()>&) { return false; });
  EXPECT_EQ(status, 1);
  ExpectUnhandledBox(boxes_, kErrInternal, "window");
}

}  // namespace
}  // namespace morvale
