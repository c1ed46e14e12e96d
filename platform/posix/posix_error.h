// The one translator from errno values to the program's RuntimeError.
#pragma once

#include <string_view>

#include "runtime/runtime_error.h"

namespace morvale {

// ENOENT/ENOTDIR -> 76, EACCES/EPERM/EROFS -> 70, EEXIST -> 58, ENOSPC -> 61, others -> 75. The
// description is the standard one followed by the path it concerns, as the Linux user
// writes it (slashes).
RuntimeError PosixError(int error_number, std::u16string_view path);

}  // namespace morvale
