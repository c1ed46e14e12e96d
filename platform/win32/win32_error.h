// The one translator from Windows error codes (GetLastError) to the program's RuntimeError.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/runtime_error.h"

namespace morvale {

// The run-time error number for a Windows error code: a missing file 53, a missing folder, drive or
// share 76, a denied access or write-protected medium 70, something already there 58, a full disk
// 61, a bad name 52, a drive that is not ready 71; anything else 75.
int32_t RuntimeErrorNumberFor(uint32_t windows_error);

// The error for `windows_error`: its number as above, and the standard description followed by the
// path it concerns, when there is one.
RuntimeError WindowsError(uint32_t windows_error, std::u16string_view path);

}  // namespace morvale
