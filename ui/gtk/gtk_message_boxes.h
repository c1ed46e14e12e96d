// GtkMessageBoxes: the message boxes of the Linux program, GTK dialogs that behave as Windows'
// message boxes do — OK first, then キャンセル; the built-in icon the style names; the focused
// button marked from the start; modal to the main window.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/message_box.h"

namespace morvale {

class GtkMessageBoxes : public MessageBoxes {
 public:
  // Boxes shown from now on are modal to `owner` and centred on it; with nullptr (the default, as
  // for the start-up error before the window exists) they stand free, centred on the screen.
  void SetOwner(GtkWindow* owner) { owner_ = owner; }

  // Shows the box and runs a nested main loop until it closes. Returns kMbResultOk for OK and
  // kMbResultCancel for キャンセル. Escape and the close button give kMbResultCancel on an
  // OK/Cancel box and kMbResultOk on an OK-only box, as Windows' message box does. REQUIRES: GTK
  // initialised.
  int32_t MsgBox(const std::u16string& prompt, int32_t style,
                 const std::optional<std::u16string>& caption) override;

 private:
  GtkWindow* owner_ = nullptr;
};

}  // namespace morvale
