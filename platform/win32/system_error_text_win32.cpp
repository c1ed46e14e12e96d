// SystemErrorText on Windows: the system's own message for the error, in the user's language
// (FormatMessageW with FORMAT_MESSAGE_FROM_SYSTEM and language 0, which looks for the thread's,
// then the user's, then the system's language), as Explorer shows it.
#include <windows.h>

#include "platform/profile_functions.h"

namespace morvale::platform {

std::u16string SystemErrorText(uint32_t error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length != 0 && buffer != nullptr) {
    text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  }
  if (buffer != nullptr) LocalFree(buffer);
  // The system's messages end in CR LF (some in a space too); the box has its own line ends.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace morvale::platform
