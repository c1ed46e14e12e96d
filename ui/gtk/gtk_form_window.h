// GtkFormWindow: fMain's window in GTK 3 — a fixed-size window holding a frame without a caption,
// the explanation label and the execute button, placed from app/layout.h at the screen's DPI.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/form_window.h"

namespace morvale {

class GtkFormWindow : public FormWindow {
 public:
  // Builds the window hidden. REQUIRES: GTK is initialised.
  GtkFormWindow();
  ~GtkFormWindow() override;
  GtkFormWindow(const GtkFormWindow&) = delete;
  GtkFormWindow& operator=(const GtkFormWindow&) = delete;

  // Sets the label; each CR LF of `text` is a line break.
  void SetLabelText(const std::u16string& text) override;
  // A disabled window takes no input at all: no clicks, no keys, and its close button is ignored.
  void SetEnabled(bool enabled) override;

  // `on_click` runs when Command1 is pressed (mouse, Enter or Space).
  void SetClickHandler(std::function<void()> on_click) { on_click_ = std::move(on_click); }
  // Shows the window with Command1 focused; its focus mark is drawn whenever the window has the
  // keyboard.
  void Show();

  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }

 private:
  static void OnClicked(GtkButton* button, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);

  GtkWidget* window_ = nullptr;
  GtkWidget* label_ = nullptr;
  GtkWidget* button_ = nullptr;
  bool enabled_ = true;
  std::function<void()> on_click_;
};

// The screen's resolution in dots per inch (Xft.dpi), 96 when the screen does not say.
int ScreenDpi();

// `text` with each CR LF (and each lone CR or LF) turned into a GTK line break, as UTF-8.
std::string ToGtkLines(const std::u16string& text);

// Realizes `window` and leaves its frame a fixed border with a title bar holding the system menu
// and the close button only: it can be moved and closed, never minimised, maximised or resized.
void OnlyMoveAndClose(GtkWidget* window);

}  // namespace morvale
