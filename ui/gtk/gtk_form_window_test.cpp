// The main window as a real GTK window on a private Xvfb: once shown and given the keyboard,
// Command1 has the focus and its focus mark is drawn, before any key is pressed.
#include "ui/gtk/gtk_form_window.h"

#include <gtest/gtest.h>

#include "ui/gtk/gtk_test_display.h"

namespace morvale {
namespace {

using testing::FocusMarkDrawn;
using testing::RunMainLoopFor;

class GtkFormWindowTest : public testing::GtkDisplayTest {};

GtkWidget* FocusedButton(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  return GTK_IS_BUTTON(focus) ? focus : nullptr;
}

TEST_F(GtkFormWindowTest, FocusMarkOnCommand1FromTheStart) {
  GtkFormWindow form;
  form.Show();
  GtkWindow* window = form.gtk_window();
  // The keyboard, as a window manager gives it to a new window; a bare X server leaves it where
  // the pointer is.
  RunMainLoopFor(100);
  gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(window)), GDK_CURRENT_TIME);
  RunMainLoopFor(300);
  GtkWidget* button = FocusedButton(window);
  ASSERT_NE(button, nullptr) << "no button has the focus";
  EXPECT_STREQ(gtk_widget_get_name(button), "morvale-command1");
  EXPECT_TRUE(gtk_window_get_focus_visible(window)) << "focus marks are hidden";
  EXPECT_TRUE(gtk_widget_has_visible_focus(button));

  EXPECT_TRUE(FocusMarkDrawn(button)) << "the focused button is drawn without its mark";
}

}  // namespace
}  // namespace morvale
