// The main window as a real GTK window on a private Xvfb: once shown and given the keyboard,
// Command1 has the focus and its focus mark is drawn, before any key is pressed.
#include "ui/gtk/gtk_form_window.h"

#include <gtest/gtest.h>

#include "ui/gtk/gtk_display_test_util.h"

namespace morvale {
namespace {

using testing::FocusMarkDrawn;
using testing::WaitUntilFocusedAndDrawn;

class GtkFormWindowTest : public testing::GtkDisplayTest {};

GtkWidget* FocusedButton(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  return GTK_IS_BUTTON(focus) ? focus : nullptr;
}

TEST_F(GtkFormWindowTest, FocusMarkOnCommand1FromTheStart) {
  GtkFormWindow form;
  form.Show();
  GtkWindow* window = form.gtk_window();
  ASSERT_TRUE(WaitUntilFocusedAndDrawn(window)) << "the window was not shown, focused and drawn";
  GtkWidget* button = FocusedButton(window);
  ASSERT_NE(button, nullptr) << "no button has the focus";
  EXPECT_STREQ(gtk_widget_get_name(button), "morvale-command1");
  EXPECT_TRUE(gtk_window_get_focus_visible(window)) << "focus marks are hidden";
  EXPECT_TRUE(gtk_widget_has_visible_focus(button));

  EXPECT_TRUE(FocusMarkDrawn(button)) << "the focused button is drawn without its mark";
}

}  // namespace
}  // namespace morvale
