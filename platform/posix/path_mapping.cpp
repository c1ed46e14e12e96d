#include "platform/posix/path_mapping.h"

#include "runtime/utf.h"

namespace morvale {

std::string ToNativePath(std::u16string_view windows_path) {
  std::u16string text(windows_path);
  for (auto& unit : text) {
    if (unit == u'\\') unit = u'/';
  }
  return ToUtf8(text);
}

std::u16string ShownNativePath(std::u16string_view windows_path) {
  std::u16string text(windows_path);
  for (auto& unit : text) {
    if (unit == u'\\') unit = u'/';
  }
  return text;
}

std::u16string FromNativePath(std::string_view native_path) {
  std::u16string text = FromUtf8(native_path);
  for (auto& unit : text) {
    if (unit == u'/') unit = u'\\';
  }
  return text;
}

}  // namespace morvale
