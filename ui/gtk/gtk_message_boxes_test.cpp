// The message boxes as real GTK dialogs on a private Xvfb: for each style, the title, the built-in
// icon and its size at the DPI, the buttons in Windows' order, which one is the default and shows
// the focus mark, and the result of Enter, Space, Escape, the close button and a click.
#include "ui/gtk/gtk_message_boxes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/message_box.h"
#include "ui/gtk/dialog_driver_test_util.h"
#include "ui/gtk/gtk_display_test_util.h"

namespace morvale {
namespace {

using testing::Action;
using testing::FindOpenDialog;
using testing::Seen;
using testing::ShowAndAct;

class GtkMessageBoxesTest : public testing::GtkDisplayTest {};

constexpr char kOk[] = "OK";
constexpr char kCancel[] = "キャンセル";
// The style of the program's confirmation box.
constexpr int32_t kConfirmStyle = kMbOkCancel + kMbQuestion + kMbDefaultButton2;

TEST_F(GtkMessageBoxesTest, IconButtonsAndDefaultOfEachStyle) {
  struct Case {
    int32_t style;
    const char* icon;  // "" for none
    bool cancel;
    const char* default_button;  // also the focused one
  };
  const Case cases[] = {
      {kMbOkOnly, "", false, kOk},
      {kMbCritical, "error", false, kOk},
      {kMbQuestion, "question", false, kOk},
      {kMbExclamation, "warning", false, kOk},
      {kMbInformation, "information", false, kOk},
      // No second button to be the default.
      {kMbInformation + kMbDefaultButton2, "information", false, kOk},
      {kMbOkCancel, "", true, kOk},
      {kMbOkCancel + kMbQuestion, "question", true, kOk},
      {kMbOkCancel + kMbDefaultButton2, "", true, kCancel},
      {kConfirmStyle, "question", true, kCancel},
      {kMbOkCancel + kMbExclamation + kMbDefaultButton2, "warning", true, kCancel},
  };
  GtkMessageBoxes boxes;
  for (const Case& c : cases) {
    Seen seen;
    ShowAndAct(boxes, u"本文", c.style, u"見出し", Action::kClickOk, &seen);
    ASSERT_TRUE(seen.found) << "style " << c.style;
    EXPECT_FALSE(seen.timed_out) << "style " << c.style << ": the box did not close by itself";
    EXPECT_EQ(seen.icon, c.icon) << "style " << c.style;
    // The screen of the test display is at 96 DPI.
    if (*c.icon != '\0') {
      EXPECT_EQ(seen.icon_pixels, 32) << "style " << c.style;
    }
    EXPECT_EQ(seen.has_cancel, c.cancel) << "style " << c.style;
    if (c.cancel) {
      EXPECT_TRUE(seen.ok_left_of_cancel) << "style " << c.style << ": OK must come first";
    }
    EXPECT_EQ(seen.default_button, c.default_button) << "style " << c.style;
    EXPECT_EQ(seen.focused_button, c.default_button) << "style " << c.style;
    EXPECT_TRUE(seen.focus_visible) << "style " << c.style << ": focus marks hidden";
  }
}

// Windows sizes the icons with the screen's resolution: 32 px at 96 DPI.
TEST_F(GtkMessageBoxesTest, IconSizeFollowsTheDpi) {
  GdkScreen* screen = gdk_screen_get_default();
  const double before = gdk_screen_get_resolution(screen);
  const int cases[][2] = {{96, 32}, {120, 40}, {144, 48}, {168, 56}};
  GtkMessageBoxes boxes;
  for (const auto& c : cases) {
    gdk_screen_set_resolution(screen, c[0]);
    Seen seen;
    ShowAndAct(boxes, u"本文", 64, u"見出し", Action::kEnter, &seen);
    ASSERT_TRUE(seen.found) << c[0] << " dpi";
    EXPECT_EQ(seen.icon, "information") << c[0] << " dpi";
    EXPECT_EQ(seen.icon_pixels, c[1]) << c[0] << " dpi";
  }
  gdk_screen_set_resolution(screen, before);
}

// As in Windows' boxes, before any key is pressed the focused button, and
// only it, shows its mark.
TEST_F(GtkMessageBoxesTest, FocusMarkShownFromTheStart) {
  struct Case {
    int32_t style;
    const char* focused;
  };
  const Case cases[] = {{1 + 32 + 256, kCancel}, {1 + 32, kOk}, {64, kOk}};
  GtkMessageBoxes boxes;
  for (const Case& c : cases) {
    Seen seen;
    ShowAndAct(boxes, u"本文", c.style, u"見出し", Action::kEscape, &seen, true);
    ASSERT_TRUE(seen.found) << "style " << c.style;
    EXPECT_EQ(seen.focused_button, c.focused) << "style " << c.style;
    EXPECT_TRUE(seen.focus_mark_drawn) << "style " << c.style << ": no mark on " << c.focused;
    EXPECT_FALSE(seen.other_button_marked) << "style " << c.style;
  }
}

// Shows each box, does what the case says and checks the result and that the box is gone.
struct ResultCase {
  const char* name;
  int32_t style;
  Action action;
  int32_t result;
};

void ExpectResults(const ResultCase* cases, size_t count) {
  GtkMessageBoxes boxes;
  for (size_t i = 0; i < count; ++i) {
    const ResultCase& c = cases[i];
    Seen seen;
    const int32_t result = ShowAndAct(boxes, u"本文", c.style, u"見出し", c.action, &seen);
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_FALSE(seen.timed_out) << c.name << ": the box did not close by itself";
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(FindOpenDialog(), nullptr) << c.name << ": the box is still open";
  }
}

TEST_F(GtkMessageBoxesTest, EscapeAndCloseGiveCancel) {
  const ResultCase cases[] = {
      {"OK/Cancel, Escape", kMbOkCancel, Action::kEscape, kMbResultCancel},
      {"OK/Cancel, close button", kMbOkCancel, Action::kClose, kMbResultCancel},
      {"confirmation, Escape", kConfirmStyle, Action::kEscape, kMbResultCancel},
      {"confirmation, close button", kConfirmStyle, Action::kClose, kMbResultCancel},
      {"OK first as default, Escape", kMbOkCancel + kMbQuestion, Action::kEscape, kMbResultCancel},
      {"OK first as default, close button", kMbOkCancel + kMbQuestion, Action::kClose,
       kMbResultCancel},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, OkOnlyBoxEscapeAndCloseGiveOk) {
  const ResultCase cases[] = {
      {"plain, Escape", kMbOkOnly, Action::kEscape, kMbResultOk},
      {"start-up error, Escape", kMbCritical, Action::kEscape, kMbResultOk},
      {"start-up error, close button", kMbCritical, Action::kClose, kMbResultOk},
      {"success, close button", kMbInformation, Action::kClose, kMbResultOk},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, EnterAndSpacePressTheDefaultButton) {
  const ResultCase cases[] = {
      {"confirmation, Enter", kConfirmStyle, Action::kEnter, kMbResultCancel},
      {"confirmation, Space", kConfirmStyle, Action::kSpace, kMbResultCancel},
      {"OK/Cancel with OK default, Enter", kMbOkCancel + kMbQuestion, Action::kEnter, kMbResultOk},
      {"OK/Cancel with OK default, Space", kMbOkCancel + kMbQuestion, Action::kSpace, kMbResultOk},
      {"run error, Enter", kMbExclamation, Action::kEnter, kMbResultOk},
      {"success, Space", kMbInformation, Action::kSpace, kMbResultOk},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, ClickedButtonIsTheResult) {
  const ResultCase cases[] = {
      {"confirmation, OK", kConfirmStyle, Action::kClickOk, kMbResultOk},
      {"confirmation, Cancel", kConfirmStyle, Action::kClickCancel, kMbResultCancel},
      {"OK/Cancel, Cancel", kMbOkCancel, Action::kClickCancel, kMbResultCancel},
      {"OK-only, OK", kMbInformation, Action::kClickOk, kMbResultOk},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, CaptionAndLines) {
  struct Case {
    const char* name;
    std::u16string prompt;
    std::optional<std::u16string> caption;
    std::string title;
    std::string text;
  };
  const Case cases[] = {
      {"caption given", u"変更が正常に終了しました", u"変更正常終了", "変更正常終了",
       "変更が正常に終了しました"},
      {"no caption: the application title", u"エラー番号：75\r\nエラー詳細：x", std::nullopt,
       "Morvale", "エラー番号：75\nエラー詳細：x"},
      {"CR LF, lone LF and lone CR are line breaks", u"a\r\nb\nc\rd", u"t", "t", "a\nb\nc\nd"},
  };
  GtkMessageBoxes boxes;
  for (const Case& c : cases) {
    Seen seen;
    ShowAndAct(boxes, c.prompt, kMbOkOnly, c.caption, Action::kEnter, &seen);
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_FALSE(seen.timed_out) << c.name << ": the box did not close by itself";
    EXPECT_EQ(seen.title, c.title) << c.name;
    EXPECT_EQ(seen.text, c.text) << c.name;
  }
}

TEST_F(GtkMessageBoxesTest, ModalToTheOwnerOrFreeStanding) {
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(owner);
  struct Case {
    const char* name;
    GtkWindow* owner;
  };
  const Case cases[] = {{"with the main window", GTK_WINDOW(owner)}, {"before it", nullptr}};
  GtkMessageBoxes boxes;
  for (const Case& c : cases) {
    boxes.SetOwner(c.owner);
    Seen seen;
    ShowAndAct(boxes, u"本文", kConfirmStyle, u"確認", Action::kEscape, &seen);
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_FALSE(seen.timed_out) << c.name << ": the box did not close by itself";
    EXPECT_TRUE(seen.modal) << c.name;
    EXPECT_EQ(seen.transient_for, c.owner) << c.name;
  }
  gtk_widget_destroy(owner);
}

}  // namespace
}  // namespace morvale
