// ToAnsi / FromAnsi on Linux: the system code page is always 932, converted by the codec (cp932/).
#include "cp932/convert.h"
#include "platform/code_page.h"

namespace morvale {

std::string ToAnsi(std::u16string_view text) { return EncodeCp932(text); }

std::u16string FromAnsi(std::string_view bytes) { return DecodeCp932(bytes); }

}  // namespace morvale
