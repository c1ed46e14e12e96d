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

namespace morvale::posix {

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

// The most bytes of attribute names and values one file's attributes are read into: a file whose
// attributes hold more (thousands of them, or huge values) is written in place, which keeps them
// without reading them, so that no file makes a write take the attributes' size in memory or time.
inline constexpr size_t kMaxAttributeBytes = size_t{1} << 20;

// The extended attributes of one file (user, trusted and security namespaces, and the POSIX ACLs,
// which are attributes too), as far as this process can read them.
struct Attributes {
  struct Entry {
    std::string name;
    std::string value;
  };
  std::vector<Entry> entries;
  bool complete = true;  // false when one was listed but could not be read, or all of them
                         // would take more than kMaxAttributeBytes
  bool listed = true;    // false when the list itself could not be read
};

// A name in a folder that was opened once: every step a write takes on the file goes through
// `folder`, so that a folder or a link swapped after it was looked up is not the one written.
struct Place {
  int folder = -1;  // the folder's descriptor (read-only, or O_PATH when it cannot be read)
  // The file's name in it, never a link (a link followed is replaced by its target).
  std::string name;
  std::string path;  // the folder's path and the name, for messages and the fault drills' records
  bool shared = false;  // a user other than this process's may write the folder (FolderIsShared)
  // The name's status as Locate found it (not following a link), when it took one: what a read
  // right after Locate checks before its open, instead of taking it again.
  bool named_known = false;
  struct stat named = {};
  // For a read in a shared folder: the name's O_PATH descriptor whose status `named` is, which the
  // read reopens (closed by the read).
  int file = -1;
};

class IniFileOps {
 public:
  virtual ~IniFileOps() = default;

  // Reads the file `path` names whole into a buffer that is not zero-filled first: the folder is
  // opened once (Locate) and the file read through it (ReadPlaced). On kOk fills *bytes, *status
  // and, when `attributes` is not null, *attributes: all three from one descriptor, so that they
  // describe one file even while its name is swapped.
  virtual ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                        struct stat* status, Attributes* attributes) = 0;
  // Whether the bytes read so far (the file's first bytes) are all a read needs.
  using Enough = std::function<bool(std::string_view read_so_far)>;
  // Reads as ReadWholeFileBytes does (the same checks, the same descriptor for the bytes and the
  // status, the same limit), without the attributes, at most `chunk` bytes the first read call
  // and four times as many each later one, asking
  // `enough` after each: once it says so, stops with kOk and *bytes holding the bytes read so far,
  // so that a read needs no more of the file than the part that settles its answer (each chunk is
  // still in the cache when it is searched). The default reads the file whole.
  virtual ReadResult ReadFileBytesUntil(const std::string& path, FileBytes* bytes,
                                        struct stat* status, size_t chunk, const Enough& enough) {
    static_cast<void>(chunk);
    static_cast<void>(enough);
    return ReadWholeFileBytes(path, bytes, status, nullptr);
  }

  // Opens the folder of `path` once and finds the file in it: each folder of the path is looked up
  // once, a symbolic link among them or at the file's name followed only when its owner is this
  // process's effective user or root (judged and read through one descriptor of the link itself);
  // another user's link gives false with EPERM, a loop ELOOP, a missing folder ENOENT/ENOTDIR. On
  // true *place names the file (the last link's target; a link to a missing file gives the missing
  // target) and holds the folder's descriptor, which Release closes.
  virtual bool Locate(const std::string& path, Place* place) = 0;
  virtual void Release(Place* place) = 0;
  // Reads the file at `place` as ReadWholeFileBytes says. Nothing but a regular file is ever
  // opened: in a folder only this process's user or root may write, the name's type and size are
  // checked first (not following a link), then it is opened with O_NOFOLLOW and without blocking
  // and the descriptor must show the same file; in a shared folder the name is opened O_PATH, that
  // descriptor's status checked, and only a regular file reopened through it (/proc/self/fd; where
  // /proc is missing, opened again by name without blocking and checked the same way).
  virtual ReadResult ReadPlaced(const Place& place, FileBytes* bytes, struct stat* status,
                                Attributes* attributes) = 0;
  // True when this process may write the file at `place` (access(2) with the effective ids: a
  // read-only mount or an access list can refuse what the permission bits allow).
  virtual bool MayWrite(const Place& place) = 0;

  // Takes the writers' lock of the folder of `place` (flock on the folder's descriptor, so that it
  // outlives every rename and close of the files in it and works in a folder nobody may create
  // files in), retrying for at most `wait`. False with EWOULDBLOCK when another writer kept it all
  // that time, EACCES when the folder could be opened only O_PATH (it cannot be read).
  virtual bool LockFolder(const Place& place, std::chrono::milliseconds wait) = 0;
  // Releases a lock LockFolder took.
  virtual void Unlock(const Place& place) = 0;
  // Waits at most `wait` while another process holds a lock on the file `expected` describes at
  // `place` itself (flock; a POSIX or open file description record lock on any of its bytes), as
  // Windows refuses a write to a file another program holds open without sharing. False with
  // EWOULDBLOCK when one was held all that time (ESTALE when the name is no longer that file).
  virtual bool WaitUnlocked(const Place& place, const struct stat& expected,
                            std::chrono::milliseconds wait) = 0;
  // Removes the temporary files that CreateTemporary names for the file at `place` (any left by a
  // killed writer or a power cut) that are this process's user's: never another user's file,
  // whatever its name. Only for a caller that holds the folder's writers' lock, so that no other
  // writer of ours is using one of them. The folder is listed only when it changed since this
  // process last listed it or wrote in it, so that a run of writes in one folder does not list it
  // each time. Failures are ignored.
  virtual void RemoveStaleTemporaries(const Place& place) = 0;

  // Steps of a replacement.
  // Creates a new file in the folder of `place` named "." + its name (shortened, if needed, so that
  // the name stays within 255 bytes) + ".morvale-tmp-" + 6 random characters (O_EXCL, with `mode`:
  // 0600 for the replacement of a file whose mode is copied later, 0666 for a new file, whose mode
  // the umask or the folder's default access list then decides): never ends in ".ini". On success
  // returns its descriptor and sets *name; on failure returns -1.
  virtual int CreateTemporary(const Place& place, mode_t mode, std::string* name) = 0;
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
  // True when the name of `place` (not following a link) still names the file `expected`
  // describes (same device and inode), or, with `expected` null, still names nothing. Taken just
  // before the rename, so that a name swapped since the read is never replaced.
  virtual bool StillNames(const Place& place, const struct stat* expected) = 0;
  // Renames `from`, a name in the folder of `place`, over the name of `place` (renameat).
  virtual bool Rename(const Place& place, const std::string& from) = 0;
  // fsync of the folder, so that a rename in it lasts.
  virtual bool SyncFolder(const Place& place) = 0;
  // Removes `name` from the folder of `place` (unlinkat).
  virtual bool Remove(const Place& place, const std::string& name) = 0;

  // Steps of a write in place.
  // Opens the existing file at `place` for writing, as ReadPlaced opens it for reading, never
  // creating it and never through a link; fails (ESTALE) when the name, checked before the open,
  // or the descriptor is no longer the regular file `expected` describes.
  virtual int OpenExisting(const Place& place, const struct stat& expected) = 0;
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

}  // namespace morvale::posix
