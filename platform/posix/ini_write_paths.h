// The two ways the file layer writes a file (see ini_file.h for which it takes and what each
// promises after a crash): replacing it through a temporary file, and writing it in place.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ini_file_ops.h"

namespace morvale::ini {

// What a write keeps of the file it changes.
struct Identity {
  bool exists = false;
  struct stat status = {};  // of the old file, when it exists
  mode_t mode = 0;          // the mode the file gets (a new file: 0666, the umask or the
                            // folder's default access list deciding)
  Attributes attributes;    // of the old file
};

enum class WriteOutcome {
  kWritten,        // the file holds the new bytes, flushed
  kFailed,         // nothing changed: the old file stands, no temporary file is left
  kCannotKeep,     // as kFailed, but because the replacement could not keep the file's identity
  kUnflushed,      // replaced, but the folder flush failed: the rename may not last
  kRollbackFailed  // in place: a step failed and the old bytes could not be put back
};

// Why a replacement of the existing file described by `identity` would lose something, for this
// process: more than one hard link, an owner or group it cannot give a new file, an attribute it
// could not read. nullptr when nothing would be lost.
const char* ReasonToWriteInPlace(const Identity& identity);

// Writes `pieces` (the new file's bytes, one piece after the other: see ApplyAsPieces) to a
// temporary file beside `target`, gives it `identity` (owner and group, every attribute and the
// mode of an existing file; a new one is created with mode 0666, as any program creates a file, so
// that the umask or the folder's default access list decides), flushes it, renames
// it over `target` and flushes the folder. Just before the rename `target` must still name the
// file `identity` describes (or nothing, for a new file), else nothing is renamed (kFailed); a
// put-back right after this process's own rename, which changed the name's file, passes
// `check_name` false. When the folder or the file system refuses a step that keeps the identity
// (EACCES/EPERM on the creation, the owner, an attribute or the rename) the result is kCannotKeep
// and *refused names the step.
WriteOutcome ReplaceFile(IniFileOps& ops, const Place& target,
                         const std::vector<std::string_view>& pieces, const Identity& identity,
                         const char** refused, bool check_name = true);

// Overwrites the existing file `target` (the one `status` describes), whose bytes are `old_bytes`,
// with `bytes`: room for growth first, one write from the first changed byte, the cut to the new
// length, a data flush. On a failed step puts the old bytes back the same way (kFailed), or says
// that it could not (kRollbackFailed).
WriteOutcome WriteInPlace(IniFileOps& ops, const Place& target, std::string_view old_bytes,
                          std::string_view bytes, const struct stat& status);

}  // namespace morvale::ini
