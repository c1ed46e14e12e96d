// Replacing a file through a temporary file beside it, the file layer's first way to write (see
// ini_file.h for when it is taken and what it promises after a crash), and the test that sends a
// write the other way, in place (ini_in_place.h). Implemented in ini_replace.cpp.
#pragma once

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "platform/posix/ini_file_ops.h"
#include "platform/posix/ini_write_outcome.h"

namespace morvale::posix {

// What a write keeps of the file it changes.
struct Identity {
  bool exists = false;
  struct stat status = {};  // of the old file, when it exists
  mode_t mode = 0;          // the mode the file gets (a new file: 0666, the umask or the
                            // folder's default access list deciding)
  Attributes attributes;    // of the old file
};

// Why a replacement of the existing file described by `identity` would lose something, for this
// process: more than one hard link, an owner or group it cannot give a new file, an attribute it
// could not read. nullptr when nothing would be lost.
const char* ReasonToWriteInPlace(const Identity& identity);

// Writes `pieces` (the new file's bytes, one piece after the other: see ini::ApplyAsPieces) to a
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

}  // namespace morvale::posix
