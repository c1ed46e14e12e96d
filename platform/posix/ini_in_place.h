// Writing a file in place, the file layer's second way to write, taken where a replacement
// (ini_replace.h) would lose something the file has (see ini_file.h for what it promises after a
// crash). Implemented in ini_in_place.cpp.
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/posix/ini_file_ops.h"
#include "platform/posix/ini_write_outcome.h"

namespace morvale::posix {

// Overwrites the existing file `target` (the one `status` describes), whose bytes are `old_bytes`,
// with `bytes`: room for growth first, one write from the first changed byte, the cut to the new
// length, a data flush. On a failed step puts the old bytes back the same way (kFailed), or says
// that it could not (kRollbackFailed).
WriteOutcome WriteInPlace(IniFileOps& ops, const Place& target, std::string_view old_bytes,
                          std::string_view bytes, const struct stat& status);

}  // namespace morvale::posix
