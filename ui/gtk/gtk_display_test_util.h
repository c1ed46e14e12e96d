// GtkDisplayTest: the fixture of the in-process GTK tests. The first test of a process starts a
// private Xvfb and GTK on it; both stay for the rest of the process, since GTK keeps its
// connection to the end. Also the waits and pixel grabs the tests use to see what was drawn.
// Test-only.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

namespace morvale::testing {

class GtkDisplayTest : public ::testing::Test {
 protected:
  // Skips the test when there is no Xvfb; fails it when the display or GTK did not start.
  void SetUp() override;
};

// The bound of each wait for a state a test expects (a window mapped, given the keyboard, drawn):
// generous, since a loaded machine takes seconds where a quiet one takes milliseconds.
constexpr int kStateWaitMs = 30000;

// Runs GTK's main loop until `reached()` is true, or until `bound_ms` of the wall clock have
// passed; returns whether it was reached.
bool RunMainLoopUntil(const std::function<bool()>& reached, int bound_ms = kStateWaitMs);

// Waits until the X server has mapped `window`'s toplevel and given it the keyboard, as a window
// manager gives it to a new window (a bare X server leaves it where the pointer is), and GTK has
// then drawn it once more and the server holds what it drew. False when that did not come within
// the bounds.
bool WaitUntilFocusedAndDrawn(GtkWindow* window);

// The pixels `widget` shows on the screen now, read back from the X server. Returns a new pixbuf,
// or nullptr when the widget is not on the screen.
GdkPixbuf* GrabWidget(GtkWidget* widget);

// The first byte of the pixel at (x, y) of `image`. REQUIRES: the point lies inside the image.
const guchar* PixelAt(GdkPixbuf* image, int x, int y);

// True when both images have the same size and the same pixels.
bool SamePixels(GdkPixbuf* a, GdkPixbuf* b);

// True when `button` shows its focus mark on the screen now: a dark dotted line along the inside
// of its top edge, above its text.
bool FocusMarkDrawn(GtkWidget* button);

}  // namespace morvale::testing
