// ToAnsi / FromAnsi on Windows: the system ANSI code page (CP_ACP) with the system's own converter,
// so the bytes handed to kernel32's private-profile functions are exactly what Windows itself
// makes.
#include <windows.h>

#include <climits>

#include "platform/code_page.h"

namespace morvale {

namespace {

const wchar_t* Wide(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

// The converters take int lengths; no text of this program comes near the limit.
int Length(size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

// Default flags: a character the code page lacks gets Windows' best-fit form or the code page's
// default character "?".
std::string ToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, Wide(text), Length(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide(text), Length(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}

// Default flags: a byte sequence the code page does not define becomes its default wide character
// (U+30FB for code page 932), as Windows decodes such text everywhere else.
std::u16string FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
  std::u16string text(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), Length(bytes.size()),
                      reinterpret_cast<wchar_t*>(text.data()), size);
  return text;
}

}  // namespace morvale
