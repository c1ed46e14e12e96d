#include "ui/gtk/focus_mark.h"

namespace morvale {

namespace {

constexpr char kFocusMarkCss[] =
    "button:focus { outline-color: #202020; outline-style: dotted; outline-width: 1px;"
    "  outline-offset: -4px; -gtk-outline-radius: 0; }";

// GTK turns the marks off each time a window is shown, until a key is pressed: they are turned
// back on at once.
void KeepMarksOn(GObject* window, GParamSpec*, gpointer) {
  if (!gtk_window_get_focus_visible(GTK_WINDOW(window))) {
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
  }
}

}  // namespace

void ShowFocusMarkFromTheStart(GtkWindow* window) {
  g_signal_connect(window, "notify::focus-visible", G_CALLBACK(KeepMarksOn), nullptr);
}

void StyleFocusMark(GtkWidget* button) {
  static GtkCssProvider* const css = [] {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kFocusMarkCss, -1, nullptr);
    return provider;
  }();
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace morvale
