/*
 * Carries out the steps of a file read or write with direct system calls, and lets another
 * implementation be installed in their place. The real implementation keeps no state between
 * calls: descriptors, paths and attribute lists travel through the caller, who must give back the
 * descriptors it receives. Steps that return a bool or a descriptor report failure as false or -1
 * and leave the cause in errno, which is why errno is saved around some closes. Callers that ask
 * for the current operations get the installed object, or the shared real one when none is
 * installed.
 */
#include "platform/posix/ini_file_ops.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace morvale::ini {

// Works on the text alone: "a.ini" gives ".", "/a.ini" gives "/", "/x/a.ini" gives "/x". The
// result is never empty for such names, so it can be opened as a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// The longest file name most Linux file systems take, and what the temporary name adds to the
// base: "." before it and ".morvale-tmp-XXXXXX" after it.
constexpr size_t kNameMax = 255;
// The six X must stay at the end, where mkostemp replaces them. The tail has 19 bytes, so the name
// grows by 20 in all.
constexpr std::string_view kTemporaryTail = ".morvale-tmp-XXXXXX";
constexpr size_t kTemporaryExtra = 1 + kTemporaryTail.size();

// `base` cut so that the temporary name fits in kNameMax bytes, never inside a UTF-8 sequence.
std::string ShortenedBase(const std::string& base) {
  if (base.size() + kTemporaryExtra <= kNameMax) return base;
  // A 255-byte base is cut at 235. If byte 235 continues a character that began at 234, the cut
  // moves back to 234 and the whole character is dropped.
  size_t cut = kNameMax - kTemporaryExtra;
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return base.substr(0, cut);
}

// The names of the attributes of `fd`, each ending in NUL; false when they cannot be listed
// (ENOTSUP gives true and none).
bool ListAttributeNames(int fd, std::string* names) {
  // The size is asked first and the list fetched second; a list that grew in between gives ERANGE
  // and another round, one that shrank is cut to what arrived.
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names->clear();
      return errno == ENOTSUP;
    }
    names->resize(static_cast<size_t>(size));
    // A fetch into an empty buffer would only ask for the size again, so an empty list ends here.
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
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                struct stat* status) override {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. ReadOpened then refuses whatever is not a
    // regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kRefused;
    const ReadResult result = ReadOpened(fd, bytes, status);
    close(fd);
    return result;
  }

  bool ResolveLinks(const std::string& path, std::string* target) override {
    std::string current = path;
    // The bound ends a cycle of links, such as a to b to a, with false.
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st;
      if (lstat(current.c_str(), &st) != 0) {
        // A missing name counts as resolved, so a new file can be made, also where a dangling link
        // points.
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
      // readlink cuts a long target without saying so; a full buffer may hold only part of it and
      // is refused.
      if (n <= 0 || n == static_cast<ssize_t>(sizeof(link))) return false;
      const std::string next(link, static_cast<size_t>(n));
      // A relative target counts from the link's own folder: "../c.ini" read from "/a/b.ini"
      // becomes "/a/../c.ini".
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
    // The lock is tried before the clock is looked at, so even a wait of 0 makes one attempt.
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The close could overwrite errno, by which FolderLock tells a busy folder from one that is
    // missing or cannot be opened.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }

  // The flock belongs to the open folder, so closing the descriptor gives it up.
  void Unlock(int lock) override { close(lock); }

  bool ReadAttributes(const std::string& path, Attributes* attributes) override {
    attributes->entries.clear();
    attributes->complete = true;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    std::string names;
    const bool listed = ListAttributeNames(fd, &names);
    ForEachName(names, [&](const std::string& name) {
      std::string value;
      if (ReadAttribute(fd, name, &value)) {
        attributes->entries.push_back({name, std::move(value)});
      } else if (errno != ENODATA) {  // ENODATA: removed since it was listed
        // Reading goes on after an unreadable attribute; the return value speaks only of the
        // listing, and this flag of the values.
        attributes->complete = false;
      }
    });
    const int error = errno;
    close(fd);
    errno = error;
    return listed;
  }

  int CreateTemporary(const std::string& folder, const std::string& base,
                      std::string* path) override {
    std::string pattern = folder + "/." + ShortenedBase(base) + std::string(kTemporaryTail);
    // The file is created with mode 0600, so other users cannot open it before CopyPermissions
    // sets the final mode.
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
    // An id that already fits is passed as -1, meaning no change, and when both fit fchown is not
    // called at all.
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
      // Removes what the new file got at its creation and the old one lacked, such as an inherited
      // access list. ForEachName cannot be stopped early, so `ok` makes the remaining calls do
      // nothing.
      if (ok && !kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) ok = false;
    });
    for (const Attributes::Entry& e : attributes.entries) {
      if (!ok) break;
      ok = fsetxattr(fd, e.name.c_str(), e.value.data(), e.value.size(), 0) == 0;
    }
    return ok;
  }

  // Comes after the owner and the attributes, since fchown can clear the set-id bits and an access
  // list rewrites the permission bits.
  bool CopyPermissions(int fd, mode_t mode) override { return fchmod(fd, mode & 07777) == 0; }

  bool Sync(int fd) override { return fsync(fd) == 0; }

  bool Close(int fd) override { return close(fd) == 0; }

  bool Rename(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str()) == 0;
  }

  // Flushing the file does not make its name last; the rename is durable only once the folder is
  // flushed too.
  bool SyncFolder(const std::string& folder) override {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }

  int OpenExisting(const std::string& path, const struct stat& expected) override {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // The path may name another file by now, so device and inode must match the file that was read
    // before a byte is written.
    if (fstat(fd, &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
      close(fd);
      errno = ESTALE;
      return -1;
    }
    return fd;
  }

  bool Allocate(int fd, off_t offset, off_t length) override {
    const int error = posix_fallocate(fd, offset, length);
    // posix_fallocate returns its error and does not set errno, so it is copied there for the
    // caller.
    errno = error;
    return error == 0;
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
    // AT_EACCESS asks for the effective ids, which a real write would use, not the real ones.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  }

 private:
  // One read of the size fstat gives, plus one byte to see the end; more only if the file grew.
  static ReadResult ReadOpened(int fd, FileBytes* bytes, struct stat* status) {
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) return ReadResult::kRefused;
    // For a 100-byte file the room is 101: the first read gives 100 bytes, the second asks for 1
    // and gets 0, which is the end.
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
        // The size must be set before the buffer grows, because Room keeps only the first size()
        // bytes.
        bytes->SetSize(used);
        data = bytes->Room(room);
      }
    }
    bytes->SetSize(used);
    return ReadResult::kOk;
  }
};

// Null stands for the real operations. The object is not owned and must outlive its time here.
IniFileOps* g_current = nullptr;

}  // namespace

IniFileOps& PosixIniFileOps() {
  static RealIniFileOps ops;
  return ops;
}

IniFileOps& CurrentIniFileOps() { return g_current != nullptr ? *g_current : PosixIniFileOps(); }

// Returns what was installed before, possibly null, so that a caller can put it back afterwards.
IniFileOps* SetIniFileOps(IniFileOps* ops) {
  IniFileOps* previous = g_current;
  g_current = ops;
  return previous;
}

}  // namespace morvale::ini
