// Message boxes: a prompt, a style word (the sum of the Windows message-box values) and an optional
// caption; modal; returns the button pressed. Implemented by the GTK and Win32 front ends; tests
// use a scripted fake (testing/fake_message_boxes.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvale {

// Style values, added together.
inline constexpr int32_t kMbOkOnly = 0;
inline constexpr int32_t kMbOkCancel = 1;
inline constexpr int32_t kMbCritical = 16;
inline constexpr int32_t kMbQuestion = 32;
inline constexpr int32_t kMbExclamation = 48;
inline constexpr int32_t kMbInformation = 64;
inline constexpr int32_t kMbDefaultButton2 = 256;

// Results.
inline constexpr int32_t kMbResultOk = 1;
inline constexpr int32_t kMbResultCancel = 2;

// The caption of every box shown without a caption of its own.
inline constexpr char16_t kApplicationTitle[] = u"Morvale";

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and waits until the user closes it. On an OK/Cancel box, Escape and the close
  // button give kMbResultCancel.
  virtual int32_t MsgBox(const std::u16string& prompt, int32_t style,
                         const std::optional<std::u16string>& caption) = 0;
};

// The icon part of a style (16, 32, 48, 64, or 0 for none) and whether it has a Cancel button.
inline int32_t MsgBoxIcon(int32_t style) { return style & 0x70; }
inline bool MsgBoxHasCancel(int32_t style) { return (style & 0x0F) == kMbOkCancel; }
inline bool MsgBoxSecondIsDefault(int32_t style) { return (style & 0xF00) == kMbDefaultButton2; }

}  // namespace morvale
