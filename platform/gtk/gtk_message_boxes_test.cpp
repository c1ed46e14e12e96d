// The message boxes as real GTK dialogs on a private Xvfb: for each style, the title, the icon, the
// buttons in Windows' order, which one is the default, and the result of Enter, Space, Escape, the
// close button and a click.
#include "platform/gtk/gtk_message_boxes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>
#include <memory>
#include <string>

#include "platform/gtk/xvfb_display.h"
#include "platform/utf.h"

namespace morvale {
namespace {

enum class Action { kEnter, kSpace, kEscape, kClose, kClickOk, kClickCancel };

// What the box looked like while it was open.
struct Seen {
  bool found = false;
  std::string title;
  std::string icon;  // empty: no icon
  std::string text;
  bool has_cancel = false;
  bool ok_left_of_cancel = false;
  std::string default_button;  // "OK" or "キャンセル"
  std::string focused_button;
  bool modal = false;
  GtkWindow* transient_for = nullptr;
};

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

void FindBodyWidgets(GtkWidget* widget, Seen* seen) {
  if (GTK_IS_IMAGE(widget)) {
    const gchar* name = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
    if (name != nullptr) seen->icon = name;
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

Seen Observe(GtkDialog* dialog) {
  Seen seen;
  seen.found = true;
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
    if (gtk_window_get_focus(GTK_WINDOW(dialog)) == button)
      seen.focused_button = ButtonName(button);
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
  Seen seen;
  int polls = 0;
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
constexpr int kMaxPolls = 500;  // the bound on waiting for the box to appear, then to close

gboolean Drive(gpointer data) {
  auto* driver = static_cast<Driver*>(data);
  GtkDialog* dialog = FindOpenDialog();
  if (++driver->polls >= kMaxPolls) {
    if (dialog != nullptr) gtk_dialog_response(dialog, GTK_RESPONSE_NONE);
    driver->finished = true;
    driver->timed_out = true;
    return G_SOURCE_REMOVE;
  }
  if (dialog == nullptr || driver->acted) return G_SOURCE_CONTINUE;
  driver->seen = Observe(dialog);
  driver->acted = true;
  driver->polls = 0;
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

// Shows one box, acts on it, and returns the result; `seen` gets what was on the screen.
int32_t ShowAndAct(GtkMessageBoxes& boxes, const std::u16string& prompt, int32_t style,
                   const std::optional<std::u16string>& caption, Action action, Seen* seen) {
  Driver driver{action, {}};
  const guint source = g_timeout_add(kPollMs, Drive, &driver);
  const int32_t result = boxes.MsgBox(prompt, style, caption);
  if (!driver.finished) g_source_remove(source);
  *seen = driver.seen;
  EXPECT_FALSE(driver.timed_out) << "the box did not close by itself";
  return result;
}

class GtkMessageBoxesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new testing::XvfbDisplay();
    if (!display_->name().empty()) {
      setenv("DISPLAY", display_->name().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("NO_AT_BRIDGE", "1", 1);
      gtk_ready_ = gtk_init_check(nullptr, nullptr);
    }
  }
  static void TearDownTestSuite() {
    // GTK keeps its connection to the end of the process; the server goes first, and nothing
    // speaks to it after the tests.
    gtk_ready_ = false;
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->missing()) GTEST_SKIP() << display_->reason();
    ASSERT_FALSE(display_->name().empty()) << display_->reason();
    ASSERT_TRUE(gtk_ready_) << "GTK did not open " << display_->name();
  }

 protected:
  static testing::XvfbDisplay* display_;
  static bool gtk_ready_;
};

testing::XvfbDisplay* GtkMessageBoxesTest::display_ = nullptr;
bool GtkMessageBoxesTest::gtk_ready_ = false;

constexpr char kOk[] = "OK";
constexpr char kCancel[] = "キャンセル";

TEST_F(GtkMessageBoxesTest, IconButtonsAndDefaultOfEachStyle) {
  struct Case {
    int32_t style;
    const char* icon;  // "" for none
    bool cancel;
    const char* default_button;  // also the focused one
  };
  const Case cases[] = {
      {0, "", false, kOk},
      {16, "dialog-error", false, kOk},
      {32, "dialog-question", false, kOk},
      {48, "dialog-warning", false, kOk},
      {64, "dialog-information", false, kOk},
      {256 + 64, "dialog-information", false, kOk},  // no second button to be the default
      {1, "", true, kOk},
      {1 + 32, "dialog-question", true, kOk},
      {1 + 256, "", true, kCancel},
      {1 + 32 + 256, "dialog-question", true, kCancel},
      {1 + 48 + 256, "dialog-warning", true, kCancel},
  };
  GtkMessageBoxes boxes;
  for (const Case& c : cases) {
    Seen seen;
    ShowAndAct(boxes, u"本文", c.style, u"見出し", Action::kClickOk, &seen);
    ASSERT_TRUE(seen.found) << "style " << c.style;
    EXPECT_EQ(seen.icon, c.icon) << "style " << c.style;
    EXPECT_EQ(seen.has_cancel, c.cancel) << "style " << c.style;
    if (c.cancel) {
      EXPECT_TRUE(seen.ok_left_of_cancel) << "style " << c.style << ": OK must come first";
    }
    EXPECT_EQ(seen.default_button, c.default_button) << "style " << c.style;
    EXPECT_EQ(seen.focused_button, c.default_button) << "style " << c.style;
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
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(FindOpenDialog(), nullptr) << c.name << ": the box is still open";
  }
}

TEST_F(GtkMessageBoxesTest, EscapeAndCloseGiveCancel) {
  const ResultCase cases[] = {
      {"OK/Cancel, Escape", 1, Action::kEscape, 2},
      {"OK/Cancel, close button", 1, Action::kClose, 2},
      {"confirmation, Escape", 289, Action::kEscape, 2},
      {"confirmation, close button", 289, Action::kClose, 2},
      {"OK first as default, Escape", 33, Action::kEscape, 2},
      {"OK first as default, close button", 33, Action::kClose, 2},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, OkOnlyBoxEscapeAndCloseGiveOk) {
  const ResultCase cases[] = {
      {"plain, Escape", 0, Action::kEscape, 1},
      {"start-up error, Escape", 16, Action::kEscape, 1},
      {"start-up error, close button", 16, Action::kClose, 1},
      {"success, close button", 64, Action::kClose, 1},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, EnterAndSpacePressTheDefaultButton) {
  const ResultCase cases[] = {
      {"confirmation, Enter", 289, Action::kEnter, 2},
      {"confirmation, Space", 289, Action::kSpace, 2},
      {"OK/Cancel with OK default, Enter", 33, Action::kEnter, 1},
      {"OK/Cancel with OK default, Space", 33, Action::kSpace, 1},
      {"run error, Enter", 48, Action::kEnter, 1},
      {"success, Space", 64, Action::kSpace, 1},
  };
  ExpectResults(cases, std::size(cases));
}

TEST_F(GtkMessageBoxesTest, ClickedButtonIsTheResult) {
  const ResultCase cases[] = {
      {"confirmation, OK", 289, Action::kClickOk, 1},
      {"confirmation, Cancel", 289, Action::kClickCancel, 2},
      {"OK/Cancel, Cancel", 1, Action::kClickCancel, 2},
      {"OK-only, OK", 64, Action::kClickOk, 1},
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
    ShowAndAct(boxes, c.prompt, 0, c.caption, Action::kEnter, &seen);
    ASSERT_TRUE(seen.found) << c.name;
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
    ShowAndAct(boxes, u"本文", 289, u"確認", Action::kEscape, &seen);
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_TRUE(seen.modal) << c.name;
    EXPECT_EQ(seen.transient_for, c.owner) << c.name;
  }
  gtk_widget_destroy(owner);
}

}  // namespace
}  // namespace morvale
