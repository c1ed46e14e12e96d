// FakeMessageBoxes: records every box (prompt, style, caption) and answers from a script; with the
// script used up it answers OK. An optional hook sees each box as it is shown (to check the
// window's state at that moment).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace morvale::testing {

struct ShownBox {
  std::u16string prompt;
  int32_t style;
  std::optional<std::u16string> caption;
};

class FakeMessageBoxes : public MessageBoxes {
 public:
  int32_t MsgBox(const std::u16string& prompt, int32_t style,
                 const std::optional<std::u16string>& caption) override {
    shown.push_back({prompt, style, caption});
    if (on_show) on_show(shown.back());
    if (answers.empty()) return kMbResultOk;
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<int32_t> answers;
  std::vector<ShownBox> shown;
  std::function<void(const ShownBox&)> on_show;
};

}  // namespace morvale::testing
