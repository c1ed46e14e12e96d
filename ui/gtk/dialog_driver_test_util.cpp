#include "ui/gtk/dialog_driver_test_util.h"

#include <initializer_list>

#include "platform/message_box.h"
#include "ui/gtk/gtk_display_test_util.h"
#include "ui/gtk/msgbox_icon.h"

namespace morvale::testing {

namespace {

void FindBodyWidgets(GtkWidget* widget, Seen* seen) {
  if (GTK_IS_IMAGE(widget)) {
    seen->icon = "other";
    GdkPixbuf* shown = gtk_image_get_pixbuf(GTK_IMAGE(widget));
    if (shown == nullptr) return;
    seen->icon_pixels = gdk_pixbuf_get_width(shown);
    // Which of the built-in images it is, pixel for pixel.
    for (int32_t style : {kMbCritical, kMbQuestion, kMbExclamation, kMbInformation}) {
      GdkPixbuf* built_in = LoadMsgBoxIcon(MsgBoxIconName(style), seen->icon_pixels);
      if (SamePixels(shown, built_in)) seen->icon = MsgBoxIconName(style);
      if (built_in != nullptr) g_object_unref(built_in);
    }
  } else if (GTK_IS_LABEL(widget)) {
    seen->text = gtk_label_get_text(GTK_LABEL(widget));
  } else if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      FindBodyWidgets(GTK_WIDGET(child->data), seen);
    }
    g_list_free(children);
  }
}

std::string ButtonName(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

Seen Observe(GtkDialog* dialog, bool look_at_pixels) {
  Seen seen;
  seen.found = true;
  seen.focus_visible = gtk_window_get_focus_visible(GTK_WINDOW(dialog));
  seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
  seen.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
  seen.transient_for = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  // The content area also holds the buttons; the icon and the text are in its first child.
  GList* parts = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(dialog)));
  if (parts != nullptr) FindBodyWidgets(GTK_WIDGET(parts->data), &seen);
  g_list_free(parts);
  GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
  GtkWidget* cancel = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL);
  seen.has_cancel = cancel != nullptr;
  for (GtkWidget* button : {ok, cancel}) {
    if (button == nullptr) continue;
    if (gtk_widget_has_default(button)) seen.default_button = ButtonName(button);
    const bool focused = gtk_window_get_focus(GTK_WINDOW(dialog)) == button;
    if (focused) seen.focused_button = ButtonName(button);
    if (look_at_pixels && FocusMarkDrawn(button)) {
      (focused ? seen.focus_mark_drawn : seen.other_button_marked) = true;
    }
  }
  if (ok != nullptr && cancel != nullptr) {
    GtkAllocation a, b;
    gtk_widget_get_allocation(ok, &a);
    gtk_widget_get_allocation(cancel, &b);
    seen.ok_left_of_cancel = a.x < b.x;
  }
  return seen;
}

// Runs on the nested main loop of MsgBox: waits for the box to be on the screen, looks at it, then
// does what the user would. A box that never closes is ended after a bound so a fault cannot hang.
struct Driver {
  Action action;
  bool look_at_pixels;
  Seen seen;
  gint64 deadline_us;  // by the monotonic clock: for the box to appear, then to close
  bool acted = false;
  bool finished = false;   // the source removed itself
  bool timed_out = false;  // the box did not appear, or did not close after the action
};

// Delivers a key press and release to `window` as if typed, through GTK's own event dispatch.
void SendKey(GtkWidget* window, guint keyval) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

constexpr int kPollMs = 10;

gint64 DeadlineFromNow() {
  return g_get_monotonic_time() + static_cast<gint64>(kStateWaitMs) * 1000;
}

gboolean Drive(gpointer data) {
  auto* driver = static_cast<Driver*>(data);
  GtkDialog* dialog = FindOpenDialog();
  if (g_get_monotonic_time() >= driver->deadline_us) {
    if (dialog != nullptr) gtk_dialog_response(dialog, GTK_RESPONSE_NONE);
    driver->finished = true;
    driver->timed_out = true;
    return G_SOURCE_REMOVE;
  }
  if (dialog == nullptr || driver->acted) return G_SOURCE_CONTINUE;
  // The box is mapped; to read its pixels it gets the keyboard, as a window manager gives it, and
  // is looked at once it has been drawn so.
  if (driver->look_at_pixels && !WaitUntilFocusedAndDrawn(GTK_WINDOW(dialog))) {
    driver->timed_out = true;
  }
  driver->seen = Observe(dialog, driver->look_at_pixels);
  driver->acted = true;
  driver->deadline_us = DeadlineFromNow();
  GtkWidget* widget = GTK_WIDGET(dialog);
  switch (driver->action) {
    case Action::kEnter:
      SendKey(widget, GDK_KEY_Return);
      break;
    case Action::kSpace:
      SendKey(widget, GDK_KEY_space);
      break;
    case Action::kEscape:
      SendKey(widget, GDK_KEY_Escape);
      break;
    case Action::kClose:
      gtk_window_close(GTK_WINDOW(dialog));  // what the window manager's close button sends
      break;
    case Action::kClickOk:
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK)));
      break;
    case Action::kClickCancel:
      gtk_button_clicked(
          GTK_BUTTON(gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL)));
      break;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

GtkDialog* FindOpenDialog() {
  GtkDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
      found = GTK_DIALOG(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

int32_t ShowAndAct(GtkMessageBoxes& boxes, const std::u16string& prompt, int32_t style,
                   const std::optional<std::u16string>& caption, Action action, Seen* seen,
                   bool look_at_pixels) {
  Driver driver{action, look_at_pixels, {}, DeadlineFromNow()};
  const guint source = g_timeout_add(kPollMs, Drive, &driver);
  const int32_t result = boxes.MsgBox(prompt, style, caption);
  if (!driver.finished) g_source_remove(source);
  *seen = driver.seen;
  seen->timed_out = driver.timed_out;
  return result;
}

}  // namespace morvale::testing
