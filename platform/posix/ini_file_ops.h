// IniFileOps: every OS step that reading or writing an INI file takes, behind one small interface
// so that tests can make any single step fail. The POSIX implementation is the default. A step
// that fails returns false (or -1) with errno saying why, as the system call did.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ini_file_bytes.h"

namespace morvale::ini {

enum class ReadResult {
  kOk,       // a regular file, read whole
  kMissing,  // no such file (or a folder of the path is missing)
  kRefused,  // not a regular file, larger than kMaxFileSize, a link that is not followed, or it
             // cannot be opened or read
};

// The largest file the engine reads: 64 MiB. A system file holds a few kilobytes; the engine's
// speed and memory goals are measured up to 16 MiB; beyond its own arguments and buffers a call
// holds at most three times this plus 8 MB (about 210 MB) whatever the file claims to be, as
// ini_file.h says. A larger file is
// refused from its size alone, before any allocation, and a file that grows past it while it is
// read is refused when the read reaches it.
inline constexpr size_t kMaxFileSize = size_t{64} << 20;

// The extended attributes of one file (user, trusted and security namespaces, and the POSIX ACLs,
// which are attributes too), as far as this process can read them.
struct Attributes {
  struct Entry {
    std::string name;
    std::string value;
  };
  std::vector<Entry> entries;
  bool complete = true;  // false when one was listed but could not be read
  bool listed = true;    // false when the list itself could not be read
};

class IniFileOps {
 public:
  virtual ~IniFileOps() = default;

  // Reads the file `path` names (symbolic links followed as ResolveLinks follows them) whole into
  // a buffer that is not zero-filled first. Nothing but a regular file is ever opened: the type
  // and size are checked on the name first (not following a link), then the file is opened with
  // O_NOFOLLOW and without blocking, and the descriptor must show the same file. On kOk fills
  // *bytes, *status and, when `attributes` is not null, *attributes: all three from that one
  // descriptor, so that they describe one file even while its name is swapped.
  virtual ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                        struct stat* status, Attributes* attributes) = 0;
  // Whether the bytes read so far (the file's first bytes) are all a read needs.
  using Enough = std::function<bool(std::string_view read_so_far)>;
  // Reads as ReadWholeFileBytes does (the same checks, the same descriptor for the bytes and the
  // status, the same limit), without the attributes, at most `chunk` bytes a read call, asking
  // `enough` after each: once it says so, stops with kOk and *bytes holding the bytes read so far,
  // so that a read needs no more of the file than the part that settles its answer (each chunk is
  // still in the cache when it is searched). The default reads the file whole.
  virtual ReadResult ReadFileBytesUntil(const std::string& path, FileBytes* bytes,
                                        struct stat* status, size_t chunk, const Enough& enough) {
    static_cast<void>(chunk);
    static_cast<void>(enough);
    return ReadWholeFileBytes(path, bytes, status, nullptr);
  }
  // True when this process may write the file at `path` (access(2) with the effective ids: a
  // read-only mount or an access list can refuse what the permission bits allow).
  virtual bool MayWrite(const std::string& path) = 0;
  // The file that `path` names once symbolic links are followed (the path itself when it is not a
  // link; a link to a missing file gives the missing target). A link is followed only when its
  // owner is this process's effective user or root: another user's link gives false with EPERM,
  // so that nobody who may write the folder can point a write (or a read) elsewhere. Returns false
  // on a loop or an error too. (Links among the folders of the path are the kernel's to follow.)
  virtual bool ResolveLinks(const std::string& path, std::string* target) = 0;

  // Takes the writers' lock of `folder` (flock on the folder itself, so that it outlives every
  // rename and close of the files in it and works in a folder nobody may create files in),
  // retrying for at most `wait`. Returns the descriptor that holds it, or -1: EWOULDBLOCK when
  // another writer kept it all that time, ENOENT/ENOTDIR when the folder is missing, EACCES when
  // it cannot be opened.
  virtual int LockFolder(const std::string& folder, std::chrono::milliseconds wait) = 0;
  // Releases a lock LockFolder took.
  virtual void Unlock(int lock) = 0;
  // Removes the temporary files that CreateTemporary names for `base` in `folder` (any left by a
  // killed writer or a power cut). Only for a caller that holds the folder's writers' lock, so
  // that no other writer of ours is using one of them. Failures are ignored.
  virtual void RemoveStaleTemporaries(const std::string& folder, const std::string& base) = 0;

  // Steps of a replacement.
  // Creates a new file in `folder` named "." + `base` (shortened, if needed, so that the name
  // stays within 255 bytes) + ".morvale-tmp-" + 6 random characters (O_EXCL): never ends in
  // ".ini". On success returns its descriptor and sets *path; on failure returns -1.
  virtual int CreateTemporary(const std::string& folder, const std::string& base,
                              std::string* path) = 0;
  // Writes all of `bytes`. Returns false on any error (a full disk included).
  virtual bool Write(int fd, std::string_view bytes) = 0;
  // Gives the file owner `uid` and group `gid` where they differ from its own (-1 keeps one).
  virtual bool ChangeOwner(int fd, uid_t uid, gid_t gid) = 0;
  // Gives the file exactly `attributes`: sets each, removes any other it has (an access list
  // inherited from the folder's default, say).
  virtual bool CopyAttributes(int fd, const Attributes& attributes) = 0;
  // Gives the file `mode`'s permission bits (fchmod).
  virtual bool CopyPermissions(int fd, mode_t mode) = 0;
  // fsync.
  virtual bool Sync(int fd) = 0;
  virtual bool Close(int fd) = 0;
  // True when `path` (not following a link) still names the file `expected` describes (same
  // device and inode), or, with `expected` null, still names nothing. Taken just before the
  // rename, so that a name swapped since the read is never replaced.
  virtual bool StillNames(const std::string& path, const struct stat* expected) = 0;
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // fsync of the folder, so that a rename in it lasts.
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual bool Remove(const std::string& path) = 0;

  // Steps of a write in place.
  // Opens the existing file at `path` for writing, never creating it and never following a link;
  // fails (ESTALE) when the name, checked before the open, or the descriptor is no longer the
  // regular file `expected` describes.
  virtual int OpenExisting(const std::string& path, const struct stat& expected) = 0;
  // Reserves room for bytes [offset, offset + length) without changing the file's length
  // (fallocate with FALLOC_FL_KEEP_SIZE), so that a crash before the write leaves the old bytes
  // exactly. Where the file system cannot reserve (EOPNOTSUPP) nothing is reserved and true is
  // returned: a full disk then shows in the write itself, which is undone.
  virtual bool Allocate(int fd, off_t offset, off_t length) = 0;
  // Writes all of `bytes` at `offset` (pwrite).
  virtual bool WriteAt(int fd, off_t offset, std::string_view bytes) = 0;
  // ftruncate.
  virtual bool Truncate(int fd, off_t length) = 0;
  // fdatasync.
  virtual bool SyncData(int fd) = 0;
};

// The folder part of a native path: "." for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path);
// The name part of a native path: what follows its last slash.
std::string BaseOf(const std::string& path);

// The real POSIX implementation, shared by the whole process.
IniFileOps& PosixIniFileOps();

// The implementation that the private-profile functions use: PosixIniFileOps() unless replaced.
IniFileOps& CurrentIniFileOps();
// Replaces it (nullptr restores the default); returns the one it replaced. For tests.
IniFileOps* SetIniFileOps(IniFileOps* ops);

// Installs `ops` as the engine's file layer for the life of the object. For tests.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(IniFileOps* ops) : previous_(SetIniFileOps(ops)) {}
  ~ScopedFileOps() { SetIniFileOps(previous_); }
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  IniFileOps* previous_;
};

}  // namespace morvale::ini
