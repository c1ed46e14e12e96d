// WriteOutcome: how one of the file layer's two ways of writing a file (ini_replace.h,
// ini_in_place.h) ended, which ini_file.cpp turns into the write's 1 or 0 and its report.
#pragma once

namespace morvale::posix {

enum class WriteOutcome {
  kWritten,        // the file holds the new bytes, flushed
  kFailed,         // nothing changed: the old file stands, no temporary file is left
  kCannotKeep,     // as kFailed, but because the replacement could not keep the file's identity
  kUnflushed,      // replaced, but the folder flush failed: the rename may not last
  kRollbackFailed  // in place: a step failed and the old bytes could not be put back
};

}  // namespace morvale::posix
