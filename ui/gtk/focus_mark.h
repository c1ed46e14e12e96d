// The focus mark of a window's buttons, shown from the moment the window is on the screen, as a
// Windows user expects: the focused button says which one Enter and Space will press. GTK on its
// own shows the mark only after the first key press.
#pragma once

#include <gtk/gtk.h>

namespace morvale {

// Makes `window` draw the focus mark on its focused button whenever the window is shown and has
// the keyboard. Call once, before the window is shown; it lasts for the window's life.
void ShowFocusMarkFromTheStart(GtkWindow* window);

// The look of the mark, applied to a button: a dark dotted rectangle inside its border, as on
// Windows, instead of the theme's faint dashed line.
void StyleFocusMark(GtkWidget* button);

}  // namespace morvale
