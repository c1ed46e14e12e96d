#include "app/texts.h"

#include "platform/utf.h"

namespace morvale::texts {

std::u16string RunErrorPrompt(int32_t number, std::u16string_view description) {
  return kErrorNumberLabel + FromUtf8(std::to_string(number)) + u"\r\n" + kErrorDetailLabel +
         std::u16string(description);
}

}  // namespace morvale::texts
