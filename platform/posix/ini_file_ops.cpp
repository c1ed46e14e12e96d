#include "platform/posix/ini_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace morvale::ini {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// True when `st` (of a link) is this process's own or root's: the only links the engine follows.
bool MayFollow(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

// True when `a` and `b` describe the same file.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The status of the name `path` itself (a link is not followed): the check made before any open.
bool StatName(const std::string& path, struct stat* st) {
  return fstatat(AT_FDCWD, path.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The longest file name most Linux file systems take, and what the temporary name adds to the
// base: "." before it and ".morvale-tmp-XXXXXX" after it.
constexpr size_t kNameMax = 255;
constexpr std::string_view kTemporaryTail = ".morvale-tmp-XXXXXX";
constexpr size_t kTemporaryExtra = 1 + kTemporaryTail.size();

// `base` cut so that the temporary name fits in kNameMax bytes, never inside a UTF-8 sequence.
std::string ShortenedBase(const std::string& base) {
  if (base.size() + kTemporaryExtra <= kNameMax) return base;
  size_t cut = kNameMax - kTemporaryExtra;
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return base.substr(0, cut);
}

// True when `name` is one CreateTemporary makes for `base`: the prefix, then the six characters
// mkostemp draws from letters and digits.
bool IsTemporaryOf(std::string_view name, const std::string& base) {
  const std::string prefix =
      "." + ShortenedBase(base) + std::string(kTemporaryTail.substr(0, kTemporaryTail.size() - 6));
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.end() - 6, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The names of the attributes of `fd`, each ending in NUL; false when they cannot be listed
// (ENOTSUP gives true and none).
bool ListAttributeNames(int fd, std::string* names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names->clear();
      return errno == ENOTSUP;
    }
    names->resize(static_cast<size_t>(size));
    if (size == 0) return true;
    const ssize_t got = flistxattr(fd, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // the list grew meanwhile: ask again
  }
}

// Calls `each` with every name in a list ListAttributeNames made.
template <typename Each>
void ForEachName(const std::string& names, Each each) {
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    const size_t stop = end == std::string::npos ? names.size() : end;
    if (stop > at) each(names.substr(at, stop - at));
    at = stop + 1;
  }
}

// One attribute's value; false with errno when it cannot be read.
bool ReadAttribute(int fd, const std::string& name, std::string* value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value->resize(static_cast<size_t>(size));
    const ssize_t got = fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

class RealIniFileOps : public IniFileOps {
 public:
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes, struct stat* status,
                                Attributes* attributes) override {
    return Read(path, bytes, status, attributes, kMaxFileSize + 1, nullptr);
  }

  ReadResult ReadFileBytesUntil(const std::string& path, FileBytes* bytes, struct stat* status,
                                size_t chunk, const Enough& enough) override {
    return Read(path, bytes, status, nullptr, chunk, &enough);
  }

  bool ResolveLinks(const std::string& path, std::string* target) override {
    struct stat named;
    return ResolveLinks(path, target, &named);
  }

  // As above, and *named is the status of the name *target (taken without following it), or
  // st_mode 0 with errno when there is no such name.
  static bool ResolveLinks(const std::string& path, std::string* target, struct stat* named) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
      struct stat& st = *named;
      if (!StatName(current, &st)) {
        if (errno != ENOENT) return false;
        st.st_mode = 0;
        *target = current;
        return true;
      }
      if (!S_ISLNK(st.st_mode)) {
        *target = current;
        return true;
      }
      if (!MayFollow(st)) {
        errno = EPERM;
        return false;
      }
      char link[PATH_MAX];
      const ssize_t n = readlink(current.c_str(), link, sizeof(link));
      if (n <= 0 || n == static_cast<ssize_t>(sizeof(link))) return false;
      const std::string next(link, static_cast<size_t>(n));
      current = next.front() == '/' ? next : FolderOf(current).append("/").append(next);
    }
    return false;
  }

  int LockFolder(const std::string& folder, std::chrono::milliseconds wait) override {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Polled, not blocking, so that the wait has a bound. The holder of a busy folder releases
    // it only between two of its writes, for a few microseconds: short pauses give a waiter many
    // chances at that gap, so that a steady writer does not starve it.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }

  void Unlock(int lock) override { close(lock); }

  void RemoveStaleTemporaries(const std::string& folder, const std::string& base) override {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dir_fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
      // unlinkat removes the name only: a link planted under such a name is never followed.
      if (IsTemporaryOf(entry->d_name, base)) unlinkat(dir_fd, entry->d_name, 0);
    }
    closedir(dir);
  }

  bool StillNames(const std::string& path, const struct stat* expected) override {
    struct stat st;
    if (!StatName(path, &st)) {
      if (expected == nullptr && errno == ENOENT) return true;
      return false;
    }
    if (expected != nullptr && S_ISREG(st.st_mode) && SameFile(st, *expected)) return true;
    errno = ESTALE;
    return false;
  }

  int CreateTemporary(const std::string& folder, const std::string& base,
                      std::string* path) override {
    std::string pattern = folder + "/." + ShortenedBase(base) + std::string(kTemporaryTail);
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

  bool ChangeOwner(int fd, uid_t uid, gid_t gid) override {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (uid == st.st_uid) uid = static_cast<uid_t>(-1);
    if (gid == st.st_gid) gid = static_cast<gid_t>(-1);
    if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return true;
    return fchown(fd, uid, gid) == 0;
  }

  bool CopyAttributes(int fd, const Attributes& attributes) override {
    std::string names;
    if (!ListAttributeNames(fd, &names)) return false;
    bool ok = true;
    ForEachName(names, [&](const std::string& name) {
      const bool kept = std::any_of(attributes.entries.begin(), attributes.entries.end(),
                                    [&](const Attributes::Entry& e) { return e.name == name; });
      if (ok && !kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) ok = false;
    });
    for (const Attributes::Entry& e : attributes.entries) {
      if (!ok) break;
      ok = fsetxattr(fd, e.name.c_str(), e.value.data(), e.value.size(), 0) == 0;
    }
    return ok;
  }

  bool CopyPermissions(int fd, mode_t mode) override { return fchmod(fd, mode & 07777) == 0; }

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

  int OpenExisting(const std::string& path, const struct stat& expected) override {
    struct stat named;
    if (!StatName(path, &named)) return -1;
    if (!S_ISREG(named.st_mode) || !SameFile(named, expected)) {
      errno = ESTALE;
      return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, expected)) {
      close(fd);
      errno = ESTALE;
      return -1;
    }
    return fd;
  }

  bool Allocate(int fd, off_t offset, off_t length) override {
    for (;;) {
      if (fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0) return true;
      if (errno == EINTR) continue;
      return errno == EOPNOTSUPP || errno == ENOSYS;
    }
  }

  bool WriteAt(int fd, off_t offset, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
      offset += n;
    }
    return true;
  }

  bool Truncate(int fd, off_t length) override { return ftruncate(fd, length) == 0; }

  bool SyncData(int fd) override { return fdatasync(fd) == 0; }

  bool MayWrite(const std::string& path) override {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  }

 private:
  // The file `path` names, checked and opened as ReadWholeFileBytes says, read by ReadOpened.
  // The name's status comes from the last step of following its links: the check on the name
  // before the open.
  static ReadResult Read(const std::string& path, FileBytes* bytes, struct stat* status,
                         Attributes* attributes, size_t chunk, const Enough* enough) {
    std::string target;
    struct stat named;
    if (!ResolveLinks(path, &target, &named)) return ReadResult::kRefused;
    if (named.st_mode == 0) return ReadResult::kMissing;
    if (!S_ISREG(named.st_mode) || static_cast<uintmax_t>(named.st_size) > kMaxFileSize) {
      return ReadResult::kRefused;
    }
    const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
      return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kRefused;
    }
    ReadResult result = ReadResult::kRefused;
    if (fstat(fd, status) == 0 && S_ISREG(status->st_mode) && SameFile(*status, named)) {
      result = ReadOpened(fd, status->st_size, chunk, enough, bytes);
    }
    if (result == ReadResult::kOk && attributes != nullptr) ReadAttributesOf(fd, attributes);
    close(fd);
    return result;
  }

  // Reads of the size fstat gave, plus one byte to see the end, at most `chunk` bytes each; more
  // only if the file grew, and never more than kMaxFileSize + 1 bytes: a file that grows past the
  // limit is refused. With `enough`, stops (kOk) after the read call that makes it true.
  static ReadResult ReadOpened(int fd, off_t size, size_t chunk, const Enough* enough,
                               FileBytes* bytes) {
    if (size < 0 || static_cast<uintmax_t>(size) > kMaxFileSize) return ReadResult::kRefused;
    size_t room = static_cast<size_t>(size) + 1;
    char* data = bytes->Room(room);
    if (data == nullptr) return ReadResult::kRefused;
    size_t used = 0;
    for (;;) {
      const ssize_t n = read(fd, data + used, std::min(room - used, std::max<size_t>(chunk, 1)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ReadResult::kRefused;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
      if (used > kMaxFileSize) {
        errno = EFBIG;
        return ReadResult::kRefused;
      }
      if (enough != nullptr && (*enough)(std::string_view(data, used))) break;
      if (used == room) {
        room = std::min(room * 2, kMaxFileSize + 1);
        bytes->SetSize(used);
        data = bytes->Room(room);
        if (data == nullptr) return ReadResult::kRefused;
      }
    }
    bytes->SetSize(used);
    return ReadResult::kOk;
  }

  // The attributes of the open file `fd`; `listed` false when they cannot be listed at all (a
  // file system without attributes gives none).
  static void ReadAttributesOf(int fd, Attributes* attributes) {
    attributes->entries.clear();
    attributes->complete = true;
    std::string names;
    attributes->listed = ListAttributeNames(fd, &names);
    ForEachName(names, [&](const std::string& name) {
      std::string value;
      if (ReadAttribute(fd, name, &value)) {
        attributes->entries.push_back({name, std::move(value)});
      } else if (errno != ENODATA) {  // ENODATA: removed since it was listed
        attributes->complete = false;
      }
    });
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
