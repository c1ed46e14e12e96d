// A scripted user for the message boxes in in-process tests: waits for the box on the screen,
// records what it shows, then presses a key, clicks a button or closes it. Test-only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/gtk/gtk_message_boxes.h"

namespace morvale::testing {

enum class Action { kEnter, kSpace, kEscape, kClose, kClickOk, kClickCancel };

// What the box looked like while it was open.
struct Seen {
  bool found = false;
  bool timed_out = false;  // the box did not appear, or did not close after the action
  std::string title;
  std::string
      icon;  // the built-in icon shown ("error", ...; "other" for an unknown image), or empty
  int icon_pixels = 0;  // its width
  std::string text;
  bool has_cancel = false;
  bool ok_left_of_cancel = false;
  std::string default_button;  // "OK" or "キャンセル"
  std::string focused_button;
  bool focus_visible = false;  // the box shows focus marks
  // Only with look_at_pixels: the focused button's mark is on the screen; a button without the
  // focus looks marked.
  bool focus_mark_drawn = false;
  bool other_button_marked = false;
  bool modal = false;
  GtkWindow* transient_for = nullptr;
};

// The message box on the screen now, or nullptr.
GtkDialog* FindOpenDialog();

// Shows one box through `boxes`, does `action` on it once it is on the screen, and returns the
// box's result; `seen` gets what it showed. With `look_at_pixels` the box is first left to draw
// itself and its pixels are read (slower). A box that never appears or never closes is ended after
// a bound (seen->timed_out), so a fault cannot hang the test.
int32_t ShowAndAct(GtkMessageBoxes& boxes, const std::u16string& prompt, int32_t style,
                   const std::optional<std::u16string>& caption, Action action, Seen* seen,
                   bool look_at_pixels = false);

}  // namespace morvale::testing
