// What fMain needs of its window: the label's text and the enabled state of the whole window.
// Implemented by the GTK and Win32 front ends; tests use a recording fake (testing/fake_window.h).
#pragma once

#include <string>

namespace morvale {

class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual void SetLabelText(const std::u16string& text) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace morvale
