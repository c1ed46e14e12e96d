// Message boxes on Windows: MessageBoxW with the style word passed as it stands, owned by the main
// window while it exists, and captioned with the application title when no caption is given.
#pragma once

#include <windows.h>

#include "platform/message_box.h"

namespace morvale {

class Win32MessageBoxes : public MessageBoxes {
 public:
  // The window that owns the boxes from now on (null: none). A window that has since been destroyed
  // owns nothing.
  void SetOwner(HWND owner) { owner_ = owner; }

  // Returns what MessageBoxW returns (1 for OK, 2 for Cancel). A box that could not be shown counts
  // as Cancel, so a confirmation that never appeared starts nothing.
  int32_t MsgBox(const std::u16string& prompt, int32_t style,
                 const std::optional<std::u16string>& caption) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace morvale
