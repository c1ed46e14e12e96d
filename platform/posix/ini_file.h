// The file layer of the INI engine: each call reads the file afresh (there is no cache); a write
// keeps everything the file had and, wherever that can be done without losing any of it, replaces
// the file whole. All OS steps go through IniFileOps.
//
// Which path a write takes:
//  - replace: the new bytes go to a temporary file beside the old one, which gets the old file's
//    owner, group, extended attributes (POSIX ACLs and security labels among them) and mode, is
//    flushed and renamed over it; then the folder is flushed. A new file is always made this way.
//  - in place, as Windows writes every file: when the replacement would lose something, because
//    the file has more than one hard link (in a folder only the writer or root may write: in a
//    shared one such a file is not written), its attributes take more than kMaxAttributeBytes,
//    this process could not give a new file its owner, its group (a group the user is not a
//    member of) or one of its attributes, or the folder refuses
//    a new file (0555) or the rename (a sticky folder and another user's file). The existing file
//    is opened (never created, never through a link), room for any growth is reserved first
//    without changing the file's length (fallocate with FALLOC_FL_KEEP_SIZE, so that a full disk
//    shows before a byte changes; where the file system cannot reserve, a full disk shows in the
//    write, which is undone), everything from the first changed byte on is written in one pwrite,
//    the file is cut to its new length and flushed (fdatasync).
//
// What a crash (power cut, killed process) leaves:
//  - replace: the old file or the new one, whole; at most a temporary file beside it, whose name
//    ("." + name + ".morvale-tmp-" + 6 characters) never ends in ".ini". Once the call has
//    returned 1 the new file lasts.
//  - in place: the old file, the new one, or a torn mix of the two (old bytes beyond the end of
//    what reached the disk, or a length of the other), as on Windows; a crash before the pwrite
//    leaves the old bytes exactly. A reader running meanwhile may see such a half-written tail,
//    on this path only.
//  - temporary files a crash left beside a file are removed by a later write of the file, which
//    holds the folder's writers' lock (so no writer of ours is using one): names of this file's
//    pattern only, and only the writer's own (another user's file of that name, in a sticky folder
//    say, is never touched); a link under such a name is removed, never followed. The folder is
//    listed only when it changed since this process last listed or wrote it (its change and
//    modification times), so a run of writes in one folder lists it once; a temporary another
//    process leaves within the same clock tick as one of ours may wait for a later listing.
//
// A write returns 0 when it did not happen; the file then holds what it held before, except after
// a double fault: a step failed and putting the old bytes back failed as well (LastWriteReport()
// says so, and why the write gave 0). Writers that use this engine are serialised per folder by a
// lock held from the read of the file to its last flush (a bounded wait of kWriterLockWait, then
// 0), so no write that returned 1 is undone by another; readers never wait. The lock is a flock on
// the folder, which anyone who can open the folder can take: such a process (a reader, or a
// hostile user of a shared folder) can make every write there wait 3 s and give 0 for as long as
// it holds it, as a reader on Windows can hold the file open without sharing and make writes fail.
// The wait stays bounded. (A folder this process may write in but not read, mode 0311 say, cannot
// be locked: its writers are not serialised.) A program that does not use this engine (the
// business application itself) may hold a lock on the file itself (flock, or a POSIX or open file
// description record lock on any of its bytes): a write then waits the same bounded time and gives
// 0 with EWOULDBLOCK, as Windows refuses to write a file held open without sharing. A program that
// holds no lock can still change the file between our read and our write, as on Windows.
//
// Every step works on one open folder and one open file: the folder of the path is opened once
// (openat2 with RESOLVE_NO_SYMLINKS where the path holds no link, else one folder at a time with
// O_NOFOLLOW, where openat2 is missing too) and the lock, the name's status, the open, the
// temporary file, the clean-up, the rename and the folder's flush all go through that descriptor,
// so a folder swapped after it was opened is simply not the folder written. A read keeps its
// thread's last folder open and, for the next read there, checks that the path still names it,
// unchanged (device, inode, change time), instead of opening it again (so a program using the
// engine must not close descriptors it did not open, as a child about to exec may).
//
// In a folder that other users may write (a shared installation folder: its owner is another
// user than the writer and root, or its group or others may write it; an access list's named
// entries show in the group bits), for a writer that may be root or another user than the files':
//  - a symbolic link, at the name or among the folders of the path, is followed only when its
//    owner is the writing process's user or root, judged and read through one descriptor of the
//    link itself (O_PATH | O_NOFOLLOW, fstat, readlinkat): another user's link gives 0 with
//    EPERM (a read the default), so nobody who may write a folder can aim a write or a read at a
//    file of the writer's elsewhere, or swap the folder itself for a link;
//  - nothing but a regular file is ever opened: the name is opened O_PATH | O_NOFOLLOW (which
//    opens no device, fifo or folder), that descriptor's status checked, and only a regular file
//    reopened for reading or writing through it (/proc/self/fd), so the name cannot be swapped
//    between the check and the open. Where /proc is not mounted the file is opened again by name
//    without blocking and checked from its descriptor: a device swapped in at that moment could
//    then be opened (and refused), the one weaker case. In a folder only the writer or root may
//    write, nobody else can swap the name, and the check is made on the name before the open;
//  - a file with more than one hard link is not written (0, EPERM): such a link may be another
//    user's to a file of the writer's elsewhere, what protected_hardlinks refuses to make;
//  - the bytes, the status (owner, group, mode, links) and the attributes a replacement copies all
//    come from one descriptor, so they describe one file however the name is swapped; just before
//    the rename the name must still be that file (same device and inode), else nothing is renamed
//    and the write gives 0 (ESTALE) with the file as it was. So no other file's bytes or identity
//    are ever put in the folder;
//  - a file larger than kMaxFileSize (64 MiB) is refused from its size before anything is
//    allocated, and one that grows past it while read is refused there: a read gives the default,
//    a write 0 (EFBIG). Attributes are read within kMaxAttributeBytes: a file with more is written
//    in place, which keeps them unread.
// A new file is created with mode 0666, as by any program, so that the umask or the folder's
// default access list decides its mode (a named user of that list keeps write).
// Memory: beyond the caller's own arguments and buffers, a call holds at most three times
// kMaxFileSize plus 8 MB (the bounded-memory drill measures each of the five functions on files
// at the limit). A read holds the file's bytes and, for a UTF-16LE file, its code page 932 view
// (the units are read where the bytes hold them, not copied): about twice the file. A write holds
// besides them the edit's new text, and in place a code page 932 file's new bytes joined; for a
// UTF-16LE file the view is freed once each splice is placed, before the new bytes are made
// whole, and the edit once they are. A section list costs its text once more and 16 bytes per
// entry.
// None of the five functions lets an exception out, for any input or failure: each then returns
// what it returns when it cannot read the file (a read its default, a write 0).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ini/edit.h"
#include "ini/utf16_names.h"
#include "ini/value_search.h"
#include "platform/posix/ini_file_ops.h"

namespace morvale::posix {

// One INI file as read: its bytes and the code page 932 text that the pure layer works on.
struct IniFile {
  ReadResult state = ReadResult::kMissing;
  FileBytes bytes;                       // the file as it is on disk
  std::optional<ini::Utf16Names> utf16;  // a UTF-16LE file's units and their code page 932 view
  struct stat status = {};               // valid when state is kOk

  std::string_view text() const { return utf16 ? std::string_view(utf16->view()) : bytes.view(); }
  // What the pure layer's reads and edits take beside text(): null unless the file is UTF-16LE.
  const ini::Utf16Names* names() const { return utf16 ? &*utf16 : nullptr; }
};

// A file name as the private-profile functions take it (code page 932, Windows form) as a native
// path: decoded first, then each backslash made a slash, so that a second byte 0x5C (ソ, 表) stays
// part of its character. A relative name stays relative to the current folder. Null gives "".
std::string NativeFileName(const char* file_name);

// Reads `path` whole (and, when `attributes` is not null, its attributes from the same
// descriptor). A missing file, or one that is not a regular file, is too large, is named through
// another user's link or cannot be read, gives no text (state says which).
IniFile LoadIniFile(IniFileOps& ops, const std::string& path, Attributes* attributes = nullptr);

// How many bytes LoadIniFileUntil reads with its first read call (each later call takes four times
// as many): small enough that a read settled near the start of a large file reads little, and
// that each chunk is searched while it is still in the processor's cache; large enough that a file
// of up to 1 MB takes two calls (and the one that meets its end).
inline constexpr size_t kReadChunk = size_t{256} << 10;

// LoadIniFile without the attributes, read in chunks (see kReadChunk) and only as far as `search`
// needs: once it is settled, `bytes` holds the file's first bytes only, which give the read the
// same answer as the whole file. A file read to its end is searched to its end (Finish), but for
// a UTF-16LE file, whose search is the caller's. The checks and the limit are LoadIniFile's.
IniFile LoadIniFileUntil(IniFileOps& ops, const std::string& path, ini::ValueSearch& search);

// How the file layer's last write went, for diagnostics and tests.
enum class WritePath { kNone, kReplace, kInPlace };
struct WriteReport {
  WritePath path = WritePath::kNone;  // the path that wrote (or failed); kNone: no bytes written
  const char* reason = "";            // why the write was made in place
  bool double_fault = false;          // a step and the putting back of the old bytes both failed
  // Why the write gave 0, as an errno value (0 when it gave 1): EWOULDBLOCK when another process
  // held the folder's or the file's lock all the wait, EACCES/EPERM/EROFS when the file may not be
  // written, ENOSPC/EDQUOT when the volume had no room, ELOOP/EPERM for a link that is not
  // followed (EPERM also for a file with a second hard link in a shared folder), ESTALE when the
  // name no longer named the file read, EFBIG for a file over the limit, ENOENT/ENOTDIR for a
  // missing folder, EISDIR for a folder and EINVAL for anything else that is not a regular file.
  int error = 0;
};
// The report of the last EditIniFile call of this thread.
const WriteReport& LastWriteReport();
// Clears that report: for a write that gives 0 before EditIniFile runs (an argument refused, an
// exception on the way in), which must not show the reason of an earlier write.
void ClearWriteReport();

// How long a writer waits for another writer of the same folder before it gives up with 0.
inline constexpr std::chrono::milliseconds kWriterLockWait{3000};

// Makes the edit that `make_edit` returns for the file's text (and, for a UTF-16LE file, the units
// behind it; otherwise null) and writes the result. Returns 1 when
// the file holds the result: also when the edit changes nothing, in which case the file is not
// touched (and a missing file is not created). Returns 0, leaving the file as it was (see the
// double fault above) and no temporary file behind, when `path` is empty, the file is read-only
// (no write permission bit, even for root, or not writable by this process), not a regular file,
// too large, named through another user's link, cannot be read, its folder is missing, another
// writer holds the folder's lock too long, another program holds a lock on the file too long, it
// has a second hard link in a shared folder, its name no longer names the file read, or any step
// of the write fails (LastWriteReport().error says which). A symbolic link of the writer's or
// root's stays a link: the file it names is written.
int32_t EditIniFile(
    IniFileOps& ops, const std::string& path,
    const std::function<ini::Edit(std::string_view text, const ini::Utf16Names* names)>& make_edit);

}  // namespace morvale::posix
