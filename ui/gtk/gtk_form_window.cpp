#include "ui/gtk/gtk_form_window.h"

#include <cmath>

#include "app/layout.h"
#include "app/pixel_layout.h"
#include "app/texts.h"
#include "runtime/utf.h"
#include "ui/gtk/focus_mark.h"

namespace morvale {

namespace {

// The frame and the label show the font a Japanese Windows gives a dialog's controls that set none,
// ＭＳ Ｐゴシック (the proportional gothic) at 9 pt, as a Windows user knows the window; the
// layout's sizes (app/layout.h) were made for that face. The button has its own, the same face at
// 12 pt bold. The face's names reach the installed proportional gothic through the font alias.
constexpr char kWindowCss[] =
    "#morvale-main, #morvale-main label, #morvale-main frame {"
    "  font-family: \"ＭＳ Ｐゴシック\", \"MS PGothic\", sans-serif;"
    "  font-size: 9pt; font-weight: normal; font-style: normal; }"
    "#morvale-command1, #morvale-command1 label {"
    "  font-family: \"ＭＳ Ｐゴシック\", \"MS PGothic\", sans-serif;"
    "  font-size: 12pt; font-weight: bold; font-style: normal; }";

void ApplyStyle(GtkWidget* widget, GtkCssProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Puts `child` into `fixed` at `rect` (pixels) moved by `origin_left`, `origin_top` (pixels).
void Place(GtkWidget* fixed, GtkWidget* child, const PixelRect& rect, int32_t origin_left = 0,
           int32_t origin_top = 0) {
  gtk_widget_set_size_request(child, rect.width, rect.height);
  gtk_fixed_put(GTK_FIXED(fixed), child, origin_left + rect.left, origin_top + rect.top);
}

// Lines as tall as the font's em, as Windows sets ＭＳ Ｐゴシック at 9 pt (12 px at 96 DPI), so the
// five lines of the explanation fit the label's 65 px.
PangoAttrList* LabelLineSpacing(int dpi) {
  const int line_pixels = static_cast<int>(std::lround(layout::kDefaultFontPoints * dpi / 72.0));
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes,
                         pango_attr_line_height_new_absolute(line_pixels * PANGO_SCALE));
  return attributes;
}

}  // namespace

int ScreenDpi() {
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  return dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96;
}

std::string ToGtkLines(const std::u16string& text) {
  std::u16string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      lines.push_back(u'\n');
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      lines.push_back(text[i]);
    }
  }
  return ToUtf8(lines);
}

void OnlyMoveAndClose(GtkWidget* window) {
  gtk_widget_realize(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(gdk_window, static_cast<GdkWMDecoration>(
                                             GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

GtkFormWindow::GtkFormWindow() {
  const int dpi = ScreenDpi();
  const PixelLayout pixels = LayoutForDpi(dpi);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kWindowCss, -1, nullptr);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(window_);
  gtk_widget_set_name(window_, "morvale-main");
  ApplyStyle(window_, css);
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(texts::kWindowTitle).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  ShowFocusMarkFromTheStart(GTK_WINDOW(window_));

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, pixels.client_width, pixels.client_height);
  gtk_container_add(GTK_CONTAINER(window_), fixed);

  // Command1 first: it is the only control that takes the focus.
  button_ = gtk_button_new_with_label(ToUtf8(texts::kButtonCaption).c_str());
  gtk_widget_set_name(button_, "morvale-command1");
  ApplyStyle(button_, css);
  ApplyStyle(gtk_bin_get_child(GTK_BIN(button_)), css);
  gtk_widget_set_can_default(button_, TRUE);
  StyleFocusMark(button_);
  g_signal_connect(button_, "clicked", G_CALLBACK(OnClicked), this);

  GtkWidget* frame = gtk_frame_new(nullptr);
  ApplyStyle(frame, css);
  gtk_widget_set_can_focus(frame, FALSE);
  Place(fixed, frame, pixels.frame);

  // The label belongs to the frame; it is put into the same fixed container at the frame's
  // origin plus its own offset, so its place does not depend on the theme's frame border.
  label_ = gtk_label_new(nullptr);
  ApplyStyle(label_, css);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label_), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label_), PANGO_WRAP_WORD_CHAR);
  PangoAttrList* spacing = LabelLineSpacing(dpi);
  gtk_label_set_attributes(GTK_LABEL(label_), spacing);
  pango_attr_list_unref(spacing);
  Place(fixed, label_, pixels.label, pixels.frame.left, pixels.frame.top);

  Place(fixed, button_, pixels.button);
  g_object_unref(css);

  gtk_widget_show_all(fixed);
  // Fixed border without minimise and maximise buttons; the system menu and close button stay.
  OnlyMoveAndClose(window_);
}

GtkFormWindow::~GtkFormWindow() {
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void GtkFormWindow::SetLabelText(const std::u16string& text) {
  gtk_label_set_text(GTK_LABEL(label_), ToGtkLines(text).c_str());
}

void GtkFormWindow::SetEnabled(bool enabled) {
  enabled_ = enabled;
  gtk_widget_set_sensitive(window_, enabled);
}

void GtkFormWindow::Show() {
  gtk_widget_grab_default(button_);
  gtk_window_set_focus(GTK_WINDOW(window_), button_);
  gtk_window_present(GTK_WINDOW(window_));
}

void GtkFormWindow::OnClicked(GtkButton*, gpointer self) {
  auto* form = static_cast<GtkFormWindow*>(self);
  if (form->enabled_ && form->on_click_) form->on_click_();
}

gboolean GtkFormWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // TRUE keeps the window: a disabled window does not close.
  return static_cast<GtkFormWindow*>(self)->enabled_ ? FALSE : TRUE;
}

}  // namespace morvale
