#include "platform/posix/ini_file_ops.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace morvale::ini {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

class RealIniFileOps : public IniFileOps {
 public:
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                struct stat* status) override {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kRefused;
    const ReadResult result = ReadOpened(fd, bytes, status);
    close(fd);
    return result;
  }

  bool ResolveLinks(const std::string& path, std::string* target) override {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st;
      if (lstat(current.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        *target = current;
        return true;
      }
      if (!S_ISLNK(st.st_mode)) {
        *target = current;
        return true;
      }
      char link[PATH_MAX];
      const ssize_t n = readlink(current.c_str(), link, sizeof(link));
      if (n <= 0 || n == static_cast<ssize_t>(sizeof(link))) return false;
      const std::string next(link, static_cast<size_t>(n));
      current = next.front() == '/' ? next : FolderOf(current).append("/").append(next);
    }
    return false;
  }

  int CreateTemporary(const std::string& folder, const std::string& base,
                      std::string* path) override {
    std::string pattern = folder + "/." + base + ".morvale-tmp-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) *path = pattern;
    return fd;
  }

  bool Write(int fd, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  bool CopyPermissions(int fd, mode_t mode, uid_t uid, gid_t gid) override {
    // The owner first: changing it clears set-id bits that fchmod then gives back.
    if (geteuid() == 0 && fchown(fd, uid, gid) != 0) return false;
    return fchmod(fd, mode & 07777) == 0;
  }

  bool Sync(int fd) override { return fsync(fd) == 0; }

  bool Close(int fd) override { return close(fd) == 0; }

  bool Rename(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str()) == 0;
  }

  bool SyncFolder(const std::string& folder) override {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  bool MayWrite(const std::string& path) override {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  }

 private:
  // One read of the size fstat gives, plus one byte to see the end; more only if the file grew.
  static ReadResult ReadOpened(int fd, FileBytes* bytes, struct stat* status) {
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) return ReadResult::kRefused;
    size_t room = static_cast<size_t>(status->st_size) + 1;
    char* data = bytes->Room(room);
    size_t used = 0;
    for (;;) {
      const ssize_t n = read(fd, data + used, room - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ReadResult::kRefused;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
      if (used == room) {
        room *= 2;
        bytes->SetSize(used);
        data = bytes->Room(room);
      }
    }
    bytes->SetSize(used);
    return ReadResult::kOk;
  }
};

IniFileOps* g_current = nullptr;

}  // namespace

IniFileOps& PosixIniFileOps() {
  static RealIniFileOps ops;
  return ops;
}

IniFileOps& CurrentIniFileOps() { return g_current != nullptr ? *g_current : PosixIniFileOps(); }

IniFileOps* SetIniFileOps(IniFileOps* ops) {
  IniFileOps* previous = g_current;
  g_current = ops;
  return previous;
}

}  // namespace morvale::ini
