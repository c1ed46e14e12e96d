// IniFileOps: every OS step that reading or replacing an INI file takes, behind one small interface
// so that tests can make any single step fail. The POSIX implementation is the default.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/posix/ini_file_bytes.h"

namespace morvale::ini {

enum class ReadResult {
  kOk,       // a regular file, read whole
  kMissing,  // no such file (or a folder of the path is missing)
  kRefused,  // not a regular file, or it cannot be opened or read
};

class IniFileOps {
 public:
  virtual ~IniFileOps() = default;

  // Opens `path` without blocking (a fifo or a device never hangs the call), checks that it is a
  // regular file and reads it whole into a buffer that is not zero-filled first. On kOk fills
  // *bytes and *status (of the file a symbolic link names).
  virtual ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                        struct stat* status) = 0;
  // True when this process may write the file at `path` (access(2) with the effective ids: a
  // read-only mount or an access list can refuse what the permission bits allow).
  virtual bool MayWrite(const std::string& path) = 0;
  // The file that `path` names once symbolic links are followed (the path itself when it is not a
  // link; a link to a missing file gives the missing target). Returns false on a loop or an error.
  virtual bool ResolveLinks(const std::string& path, std::string* target) = 0;
  // Creates a new file in `folder` whose name starts with "." + `base` and never ends in ".ini"
  // (O_EXCL). On success returns its descriptor and sets *path; on failure returns -1.
  virtual int CreateTemporary(const std::string& folder, const std::string& base,
                              std::string* path) = 0;
  // Writes all of `bytes`. Returns false on any error (a full disk included).
  virtual bool Write(int fd, std::string_view bytes) = 0;
  // Gives the file `mode`'s permission bits, and the owner uid/gid when running as root.
  virtual bool CopyPermissions(int fd, mode_t mode, uid_t uid, gid_t gid) = 0;
  // fsync.
  virtual bool Sync(int fd) = 0;
  virtual bool Close(int fd) = 0;
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // fsync of the folder, so that a rename in it lasts.
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual bool Remove(const std::string& path) = 0;
};

// The folder part of a native path: "." for a bare name, "/" for a file in the root.
std::string FolderOf(const std::string& path);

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
