/*
 * Gives GTK tests a private X server and the means to look at what was drawn on it. SetUp asks
 * TheDisplay, which starts the server and GTK once per process, and turns the outcome into a skip,
 * a failure or a go-ahead. Tests then let RunMainLoopFor process events and drawing before they
 * read pixels back; FocusMarkDrawn builds on GrabWidget and PixelAt for that.
 */
#include "ui/gtk/gtk_test_display.h"

#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "ui/gtk/xvfb_display.h"

namespace morvale::testing {

namespace {

struct ProcessDisplay {
  XvfbDisplay server;
  bool gtk_ready = false;

  ProcessDisplay() {
    if (server.name().empty()) return;
    // The environment must be settled before gtk_init_check, which picks the display from it; a
    // leftover WAYLAND_DISPLAY could draw GTK to the desktop's own session.
    setenv("DISPLAY", server.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // No accessibility bus here; without this GTK warns on every start.
    setenv("NO_AT_BRIDGE", "1", 1);
    gtk_ready = gtk_init_check(nullptr, nullptr);
  }
};

// Started by the first test that asks; the server is stopped when the process ends, after the
// last test, when nothing speaks to it any more.
ProcessDisplay& TheDisplay() {
  static ProcessDisplay display;
  return display;
}

}  // namespace

void GtkDisplayTest::SetUp() {
  ProcessDisplay& display = TheDisplay();
  // A missing server skips the test, so this comes before the checks that fail it.
  if (display.server.missing()) GTEST_SKIP() << display.server.reason();
  ASSERT_FALSE(display.server.name().empty()) << display.server.reason();
  ASSERT_TRUE(display.gtk_ready) << "GTK did not open " << display.server.name();
}

void RunMainLoopFor(int ms) {
  // The clock counts microseconds: 100 ms is 100000.
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // Waits until the server has handled the requests sent so far, so the next pass sees the
    // events they caused.
    gdk_display_sync(gdk_display_get_default());
    g_usleep(5000);
  }
}

GdkPixbuf* GrabWidget(GtkWidget* widget) {
  if (!gtk_widget_get_mapped(widget)) return nullptr;
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  int x = 0, y = 0;
  // The pixels are read from the toplevel's window, so the widget's corner is needed in the
  // toplevel's coordinates.
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return gdk_pixbuf_get_from_window(window, x, y, area.width, area.height);
}

const guchar* PixelAt(GdkPixbuf* image, int x, int y) {
  return gdk_pixbuf_get_pixels(image) +
         static_cast<ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(image) +
         static_cast<ptrdiff_t>(x) * gdk_pixbuf_get_n_channels(image);
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b)) {
    return false;
  }
  // Rows are compared one by one without the padding that may follow each, whose bytes are not
  // part of the picture.
  const int row_bytes = width * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(PixelAt(a, 0, y), PixelAt(b, 0, y), static_cast<size_t>(row_bytes)) != 0) {
      return false;
    }
  }
  return true;
}

bool FocusMarkDrawn(GtkWidget* button) {
  GdkPixbuf* image = GrabWidget(button);
  if (image == nullptr) return false;
  const int width = gdk_pixbuf_get_width(image);
  constexpr int kMargin = 8;  // the rounded corners
  // The mark counts as drawn when one row is dark for a quarter of the scanned width: a button 80
  // px wide has 64 scanned pixels and needs 16.
  int darkest_row = 0;
  for (int y = 1; y < 8 && y < gdk_pixbuf_get_height(image); ++y) {
    int dark = 0;
    for (int x = kMargin; x < width - kMargin; ++x) {
      const guchar* p = PixelAt(image, x, y);
      if ((p[0] * 3 + p[1] * 6 + p[2]) / 10 < 110) ++dark;
    }
    if (dark > darkest_row) darkest_row = dark;
  }
  g_object_unref(image);
  // A dotted line darkens about every other pixel.
  return darkest_row >= (width - 2 * kMargin) / 4;
}

}  // namespace morvale::testing
