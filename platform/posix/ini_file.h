// The file layer of the INI engine: each call reads the file afresh (there is no cache); a write
// keeps everything the file had and, wherever that can be done without losing any of it, replaces
// the file whole. All OS steps go through IniFileOps.
//
// Which path a write takes:
//  - replace: the new bytes go to a temporary file beside the old one, which gets the old file's
//    owner, group, extended attributes (POSIX ACLs and security labels among them) and mode, is
//    flushed and renamed over it; then the folder is flushed. A new file is always made this way.
//  - in place, as Windows writes every file: when the replacement would lose something, because
//    the file has more than one hard link, this process could not give a new file its owner, its
//    group (a group the user is not a member of) or one of its attributes, or the folder refuses
//    a new file (0555) or the rename (a sticky folder and another user's file). The existing file
//    is opened (never created), room for any growth is made first (posix_fallocate, so that a full
//    disk shows before a byte changes), everything from the first changed byte on is written in
//    one pwrite, the file is cut to its new length and flushed (fdatasync).
//
// What a crash (power cut, killed process) leaves:
//  - replace: the old file or the new one, whole; at most a temporary file beside it, whose name
//    ("." + name + ".morvale-tmp-" + 6 characters) never ends in ".ini". Once the call has
//    returned 1 the new file lasts.
//  - in place: the old file, the new one, or a torn mix of the two (old bytes beyond the end of
//    what reached the disk, or a length of the other), as on Windows. A reader running meanwhile
//    may see such a half-written tail, on this path only.
//
// A write returns 0 when it did not happen; the file then holds what it held before, except after
// a double fault: a step failed and putting the old bytes back failed as well (LastWriteReport()
// says so). Writers that use this engine are serialised per folder by a lock held from the read
// of the file to its last flush (a bounded wait, then 0), so no write that returned 1 is undone by
// another; readers never wait. (A folder this process may write in but not open, mode 0311 say,
// cannot be locked: its writers are not serialised.) A program that does not use this engine (the
// business application itself) can still change the file between our read and our write, as on
// Windows.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ini/edit.h"
#include "platform/posix/ini_file_ops.h"

namespace morvale::ini {

// One INI file as read: its bytes and the code page 932 text that the pure layer works on.
struct IniFile {
  ReadResult state = ReadResult::kMissing;
  FileBytes bytes;   // the file as it is on disk
  std::string ansi;  // the code page 932 view of a UTF-16LE file
  bool utf16 = false;
  struct stat status = {};  // valid when state is kOk

  std::string_view text() const { return utf16 ? std::string_view(ansi) : bytes.view(); }
};

// A file name as the private-profile functions take it (code page 932, Windows form) as a native
// path: decoded first, then each backslash made a slash, so that a second byte 0x5C (ソ, 表) stays
// part of its character. A relative name stays relative to the current folder. Null gives "".
std::string NativeFileName(const char* file_name);

// Reads `path` whole (and, when `attributes` is not null, its attributes from the same
// descriptor). A missing file, or one that is not a regular file, is too large, is named through
// another user's link or cannot be read, gives no text (state says which).
IniFile LoadIniFile(IniFileOps& ops, const std::string& path, Attributes* attributes = nullptr);

// How the file layer's last write went, for diagnostics and tests.
enum class WritePath { kNone, kReplace, kInPlace };
struct WriteReport {
  WritePath path = WritePath::kNone;  // the path that wrote (or failed); kNone: no bytes written
  const char* reason = "";            // why the write was made in place
  bool double_fault = false;          // a step and the putting back of the old bytes both failed
};
// The report of the last EditIniFile call of this thread.
const WriteReport& LastWriteReport();

// How long a writer waits for another writer of the same folder before it gives up with 0.
inline constexpr std::chrono::milliseconds kWriterLockWait{3000};

// Makes the edit that `make_edit` returns for the file's text and writes the result. Returns 1 when
// the file holds the result: also when the edit changes nothing, in which case the file is not
// touched (and a missing file is not created). Returns 0, leaving the file as it was (see the
// double fault above) and no temporary file behind, when `path` is empty, the file is read-only
// (no write permission bit, even for root, or not writable by this process), not a regular file,
// cannot be read, its folder is missing, another writer holds the folder's lock too long, or any
// step of the write fails. A symbolic link stays a link: the file it names is written.
int32_t EditIniFile(IniFileOps& ops, const std::string& path,
                    const std::function<Edit(std::string_view text)>& make_edit);

}  // namespace morvale::ini
