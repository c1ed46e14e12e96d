#include "ui/gtk/gtk_display_test_util.h"

#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "ui/gtk/xvfb_display_test_util.h"

namespace morvale::testing {

namespace {

struct ProcessDisplay {
  XvfbDisplay server;
  bool gtk_ready = false;

  ProcessDisplay() {
    if (server.name().empty()) return;
    setenv("DISPLAY", server.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // No accessibility bus here; without this GTK warns on every start.
    setenv("NO_AT_BRIDGE", "1", 1);
    gtk_ready = gtk_init_check(nullptr, nullptr);
    // State changes (a focus mark, a pressed button) are then drawn whole in the next frame,
    // instead of faded in over a few, so one frame after a change shows it.
    if (gtk_ready)
      g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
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
  if (display.server.missing()) GTEST_SKIP() << display.server.reason();
  ASSERT_FALSE(display.server.name().empty()) << display.server.reason();
  ASSERT_TRUE(display.gtk_ready) << "GTK did not open " << display.server.name();
}

bool RunMainLoopUntil(const std::function<bool()>& reached, int bound_ms) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(bound_ms) * 1000;
  while (!reached()) {
    if (g_get_monotonic_time() >= end) return false;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_sync(gdk_display_get_default());
    g_usleep(5000);
  }
  return true;
}

namespace {

void CountPaint(GdkFrameClock* /*clock*/, gpointer data) { ++*static_cast<int*>(data); }

}  // namespace

bool WaitUntilFocusedAndDrawn(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  // GDK learns of the map from the server's MapNotify; only a window the server shows can take
  // the keyboard.
  const bool shown = RunMainLoopUntil([widget] {
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    return gdk_window != nullptr &&
           (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
  });
  if (!shown) return false;
  gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
  if (!RunMainLoopUntil([window] { return gtk_window_is_active(window) != FALSE; })) return false;
  // A frame drawn from now on shows the window as it is with the keyboard (the frame clock's
  // after-paint comes once GTK has drawn it); the sync waits until the server holds it.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return false;
  int painted = 0;
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(CountPaint), &painted);
  gtk_widget_queue_draw(widget);
  const bool drawn = RunMainLoopUntil([&painted] { return painted > 0; });
  g_signal_handler_disconnect(clock, handler);
  gdk_display_sync(gtk_widget_get_display(widget));
  return drawn;
}

GdkPixbuf* GrabWidget(GtkWidget* widget) {
  if (!gtk_widget_get_mapped(widget)) return nullptr;
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  int x = 0, y = 0;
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
