#include "ui/win32/win32_message_boxes.h"

namespace morvale {

int32_t Win32MessageBoxes::MsgBox(const std::u16string& prompt, int32_t style,
                                  const std::optional<std::u16string>& caption) {
  const HWND owner = owner_ != nullptr && IsWindow(owner_) ? owner_ : nullptr;
  const char16_t* title = caption ? caption->c_str() : kApplicationTitle;
  const int result = MessageBoxW(owner, reinterpret_cast<const wchar_t*>(prompt.c_str()),
                                 reinterpret_cast<const wchar_t*>(title), static_cast<UINT>(style));
  return result == 0 ? kMbResultCancel : result;
}

}  // namespace morvale
