#include "app/texts.h"

#include "runtime/utf.h"

namespace morvale::texts {

std::u16string RunErrorPrompt(int32_t number, std::u16string_view description) {
  return kErrorNumberLabel + FromUtf8(std::to_string(number)) + u"\r\n" + kErrorDetailLabel +
         std::u16string(description);
}

std::u16string WriteRefusedDescription(std::u16string_view name, std::u16string_view reason) {
  std::u16string text = kWriteRefusedDescription + std::u16string(name);
  if (!reason.empty()) text += u"\r\n" + std::u16string(reason);
  return text;
}

}  // namespace morvale::texts
