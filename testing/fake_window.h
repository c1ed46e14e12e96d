// FakeWindow: records the label text and every change of the window's enabled state.
#pragma once

#include <string>
#include <vector>

#include "platform/form_window.h"

namespace morvale::testing {

class FakeWindow : public FormWindow {
 public:
  void SetLabelText(const std::u16string& text) override { label = text; }
  void SetEnabled(bool value) override {
    enabled = value;
    enabled_changes.push_back(value);
  }

  std::u16string label;
  bool enabled = true;
  std::vector<bool> enabled_changes;
};

}  // namespace morvale::testing
