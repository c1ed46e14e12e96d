// How the file layer finds a file: the folder opened once, each folder of its path looked up once
// and a link followed only when it is this process's user's or root's, judged and read through one
// descriptor of the link itself; then every later step goes through the folder's descriptor.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/posix/ini_file_ops.h"

namespace morvale::posix {

// True when a user other than this process's effective user (and root) may write the folder whose
// status `st` is: its owner is another user, or its group or others have the write bit (an access
// list's named entries are capped by its mask, which the group bits show).
bool FolderIsShared(const struct stat& st);

// True when a link whose status (not followed) is `st` may be followed: its owner is this
// process's effective user or root.
bool MayFollow(const struct stat& st);

// Opens the folder `path` (relative to `base`, a folder's descriptor or AT_FDCWD) read-only, or
// O_PATH when it cannot be read. Links among its folders are followed only as MayFollow allows:
// the path is opened in one call where it holds no link (openat2 with RESOLVE_NO_SYMLINKS), else
// (or where the kernel has no openat2) one folder at a time with O_NOFOLLOW. Returns -1 with errno:
// EPERM for another user's link, ELOOP, ENOENT, ENOTDIR, EACCES.
int OpenFolder(int base, const std::string& path);

// Opens the folder of `path` into *place and follows the links at the file's name as Locate says;
// `readable` false opens the folder O_PATH, which is all a read of the file needs. False with
// errno (the folder's descriptor is then closed).
bool LocateFile(const std::string& path, Place* place, bool readable = true);

// LocateFile for a read: the folder opened O_PATH, and kept open for this thread's next read in
// it, which then looks the folder's path up once (its status, compared with the kept
// descriptor's) instead of opening it again. *borrowed true: place->folder is the kept descriptor,
// not the caller's to close.
bool LocateForRead(const std::string& path, Place* place, bool* borrowed);

// The descriptor of the regular file at `place` opened with `flags` (O_RDONLY or O_WRONLY), as
// IniFileOps::ReadPlaced opens it; *status is its status, and, with `expected`, it must be that
// file (else ESTALE). With `named` (a status of the name Locate just took), that is the check
// before the open in a folder only this process's user or root may write, and *status too. -1 with
// errno: ENOENT for no such name, ELOOP for a link, EISDIR for a folder, EINVAL for anything else
// that is not a regular file, EFBIG for a file over kMaxFileSize (reads).
int OpenRegular(const Place& place, int flags, const struct stat* expected, struct stat* status,
                const struct stat* named = nullptr);

}  // namespace morvale::posix
