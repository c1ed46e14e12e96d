#include "platform/posix/ini_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/ini_folder.h"

namespace morvale::posix {

// Works on the text alone: "a.ini" gives ".", "/a.ini" gives "/", "/x/a.ini" gives "/x". The
// result is never empty for such names, so it can be opened as a folder.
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

// True when `a` and `b` describe the same file.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The longest file name most Linux file systems take, and what the temporary name adds to the
// base: "." before it and ".morvale-tmp-XXXXXX" after it.
constexpr size_t kNameMax = 255;
constexpr std::string_view kTemporaryTail = ".morvale-tmp-XXXXXX";
constexpr std::string_view kTemporaryMark = ".morvale-tmp-";
constexpr size_t kTemporaryExtra = 1 + kTemporaryTail.size();
constexpr std::string_view kRandomCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `base` cut so that the temporary name fits in kNameMax bytes, never inside a UTF-8 sequence.
std::string ShortenedBase(const std::string& base) {
  if (base.size() + kTemporaryExtra <= kNameMax) return base;
  // A 255-byte base is cut at 235. If byte 235 continues a character that began at 234, the cut
  // moves back to 234 and the whole character is dropped.
  size_t cut = kNameMax - kTemporaryExtra;
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return base.substr(0, cut);
}

bool IsRandomCharacter(char c) { return kRandomCharacters.find(c) != std::string_view::npos; }

// True when `name` has the shape of a name CreateTemporary makes, for any base.
bool IsTemporary(std::string_view name) {
  if (name.size() < kTemporaryExtra + 1 || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - 6);
  return name.substr(name.size() - 6 - kTemporaryMark.size(), kTemporaryMark.size()) ==
             kTemporaryMark &&
         std::all_of(tail.begin(), tail.end(), IsRandomCharacter);
}

// True when `name` is one CreateTemporary makes for `base`: the prefix, then six letters or
// digits.
bool IsTemporaryOf(std::string_view name, const std::string& base) {
  const std::string prefix = "." + ShortenedBase(base) + std::string(kTemporaryMark);
  return name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
         IsTemporary(name);
}

// The names of the attributes of `fd`, each ending in NUL; false when they cannot be listed
// (ENOTSUP gives true and none). A list longer than `bound` gives true and *over true.
bool ListAttributeNames(int fd, std::string* names, size_t bound, bool* over) {
  *over = false;
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names->clear();
      return errno == ENOTSUP;
    }
    if (static_cast<size_t>(size) > bound) {
      names->clear();
      *over = true;
      return true;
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

// Calls `each` with every name in a list ListAttributeNames made, until it returns false.
template <typename Each>
void ForEachName(const std::string& names, Each each) {
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    const size_t stop = end == std::string::npos ? names.size() : end;
    if (stop > at && !each(names.substr(at, stop - at))) return;
    at = stop + 1;
  }
}

// One attribute's value, when it takes at most `bound` bytes (else *over true); false with errno
// when it cannot be read.
bool ReadAttribute(int fd, const std::string& name, std::string* value, size_t bound, bool* over) {
  *over = false;
  for (;;) {
    const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    if (static_cast<size_t>(size) > bound) {
      *over = true;
      return true;
    }
    value->resize(static_cast<size_t>(size));
    const ssize_t got = fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Six random letters or digits, for a temporary file's name.
std::string RandomTail() {
  unsigned char random[6];
  if (getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    for (size_t i = 0; i < sizeof(random); ++i) {
      random[i] = static_cast<unsigned char>((now >> (8 * i)) ^ getpid());
    }
  }
  std::string tail;
  for (const unsigned char r : random) tail += kRandomCharacters[r % kRandomCharacters.size()];
  return tail;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What this process knows of the temporary files of its user in the folders it wrote in: the
// names found by the folder's last listing, less those removed since, valid while the folder's
// change and modification times are the ones taken after this process's last change of it (its
// writers hold the folder's lock meanwhile, so no writer of ours adds one unseen). A listing per
// write would make a run of writes in one folder quadratic in its files.
class TemporaryNames {
 public:
  // The temporary names of `base` in the folder `dir` (whose status is `st`), listing the folder
  // only when its times changed since they were last taken.
  std::vector<std::string> Of(int dir, const struct stat& st, const std::string& base) {
    const std::lock_guard<std::mutex> hold(mutex_);
    Folder& folder = FolderFor(st);
    if (!folder.valid || !SameTime(folder.mtime, st.st_mtim) ||
        !SameTime(folder.ctime, st.st_ctim)) {
      List(dir, &folder);
    }
    std::vector<std::string> found;
    for (auto it = folder.names.begin(); it != folder.names.end();) {
      if (IsTemporaryOf(*it, base)) {
        found.push_back(*it);
        it = folder.names.erase(it);
      } else {
        ++it;
      }
    }
    Stamp(folder, st);
    return found;
  }

  // Takes the folder's times again after this process changed it, holding its writers' lock.
  void Changed(int dir) {
    struct stat st;
    if (fstat(dir, &st) != 0) return;
    const std::lock_guard<std::mutex> hold(mutex_);
    const auto it = folders_.find({st.st_dev, st.st_ino});
    if (it != folders_.end() && it->second.valid) Stamp(it->second, st);
  }

 private:
  struct Folder {
    bool valid = false;
    struct timespec mtime = {}, ctime = {};
    std::vector<std::string> names;
  };

  Folder& FolderFor(const struct stat& st) {
    if (folders_.size() >= kFolders) folders_.clear();  // a bound; a folder dropped is listed again
    return folders_[{st.st_dev, st.st_ino}];
  }

  static void Stamp(Folder& folder, const struct stat& st) {
    folder.mtime = st.st_mtim;
    folder.ctime = st.st_ctim;
  }

  static void List(int dir, Folder* folder) {
    folder->names.clear();
    folder->valid = false;
    const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
      close(fd);
      return;
    }
    while (const dirent* entry = readdir(listing)) {
      struct stat st;
      if (IsTemporary(entry->d_name) &&
          fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == geteuid()) {
        folder->names.emplace_back(entry->d_name);
      }
    }
    closedir(listing);
    folder->valid = true;
  }

  static constexpr size_t kFolders = 256;
  std::mutex mutex_;
  std::map<std::pair<dev_t, ino_t>, Folder> folders_;
};

TemporaryNames& Temporaries() {
  static TemporaryNames names;
  return names;
}

class RealIniFileOps : public IniFileOps {
 public:
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes, struct stat* status,
                                Attributes* attributes) override {
    return ReadPath(path, bytes, status, attributes, kMaxFileSize + 1, nullptr);
  }

  ReadResult ReadFileBytesUntil(const std::string& path, FileBytes* bytes, struct stat* status,
                                size_t chunk, const Enough& enough) override {
    return ReadPath(path, bytes, status, nullptr, chunk, &enough);
  }

  bool Locate(const std::string& path, Place* place) override { return LocateFile(path, place); }

  void Release(Place* place) override {
    if (place->file >= 0) close(place->file);
    if (place->folder >= 0) close(place->folder);
    place->file = place->folder = -1;
  }

  ReadResult ReadPlaced(const Place& place, FileBytes* bytes, struct stat* status,
                        Attributes* attributes) override {
    return Read(place, bytes, status, attributes, kMaxFileSize + 1, nullptr);
  }

  bool MayWrite(const Place& place) override {
    return faccessat(place.folder, place.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
  }

  bool LockFolder(const Place& place, std::chrono::milliseconds wait) override {
    // Polled, not blocking, so that the wait has a bound. The holder of a busy folder releases
    // it only between two of its writes, for a few microseconds: short pauses give a waiter many
    // chances at that gap, so that a steady writer does not starve it.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (flock(place.folder, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EBADF) errno = EACCES;  // an O_PATH descriptor: the folder cannot be read
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  void Unlock(const Place& place) override { flock(place.folder, LOCK_UN); }

  bool WaitUnlocked(const Place& place, const struct stat& expected,
                    std::chrono::milliseconds wait) override {
    struct stat st;
    const int fd = OpenRegular(place, O_RDONLY, &expected, &st);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool free = false;
    for (;;) {
      // Record locks of any process or open file description on any byte (F_OFD_GETLK sees the
      // POSIX ones too), then a whole-file flock, taken and let go at once.
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const bool record_free = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
      if (record_free && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        free = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
    if (!free) errno = EWOULDBLOCK;
    return free;
  }

  void RemoveStaleTemporaries(const Place& place) override {
    struct stat st;
    if (fstat(place.folder, &st) != 0) return;
    const std::vector<std::string> stale = Temporaries().Of(place.folder, st, place.name);
    if (stale.empty()) return;
    for (const std::string& name : stale) {
      // Never another user's file, whatever its name; unlinkat removes the name only, so a link
      // of this user's under such a name is removed, never followed.
      struct stat named;
      if (fstatat(place.folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          named.st_uid == geteuid()) {
        unlinkat(place.folder, name.c_str(), 0);
      }
    }
    Temporaries().Changed(place.folder);
  }

  bool StillNames(const Place& place, const struct stat* expected) override {
    struct stat st;
    if (fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (expected == nullptr && errno == ENOENT) return true;
      return false;
    }
    if (expected != nullptr && S_ISREG(st.st_mode) && SameFile(st, *expected)) return true;
    errno = ESTALE;
    return false;
  }

  int CreateTemporary(const Place& place, mode_t mode, std::string* name) override {
    const std::string prefix = "." + ShortenedBase(place.name) + std::string(kTemporaryMark);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = prefix + RandomTail();
      const int fd = openat(place.folder, candidate.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        *name = std::move(candidate);
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    return -1;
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
    bool over = false;
    if (!ListAttributeNames(fd, &names, kMaxAttributeBytes, &over) || over) return false;
    bool ok = true;
    ForEachName(names, [&](const std::string& name) {
      const bool kept = std::any_of(attributes.entries.begin(), attributes.entries.end(),
                                    [&](const Attributes::Entry& e) { return e.name == name; });
      if (!kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) ok = false;
      return ok;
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

  bool Rename(const Place& place, const std::string& from) override {
    return renameat(place.folder, from.c_str(), place.folder, place.name.c_str()) == 0;
  }

  bool SyncFolder(const Place& place) override {
    if (fsync(place.folder) != 0) {
      if (errno != EBADF) return false;
      // An O_PATH descriptor (a folder that cannot be read): opened read-only to be flushed.
      const int fd = openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return false;
      const bool ok = fsync(fd) == 0;
      close(fd);
      if (!ok) return false;
    }
    Temporaries().Changed(place.folder);
    return true;
  }

  bool Remove(const Place& place, const std::string& name) override {
    return unlinkat(place.folder, name.c_str(), 0) == 0;
  }

  int OpenExisting(const Place& place, const struct stat& expected) override {
    struct stat st;
    return OpenRegular(place, O_WRONLY, &expected, &st);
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

 private:
  // The file `path` names, found through its folder's one descriptor and read by Read.
  static ReadResult ReadPath(const std::string& path, FileBytes* bytes, struct stat* status,
                             Attributes* attributes, size_t chunk, const Enough* enough) {
    Place place;
    bool borrowed = false;
    if (!LocateForRead(path, &place, &borrowed)) {
      return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kRefused;
    }
    const ReadResult result = Read(place, bytes, status, attributes, chunk, enough,
                                   place.named_known ? &place.named : nullptr);
    const int error = errno;
    if (place.file >= 0) close(place.file);
    if (!borrowed) close(place.folder);
    errno = error;
    return result;
  }

  // The file at `place`, opened as ReadPlaced says (with `named`, the name's status Locate took
  // just before), read by ReadOpened.
  static ReadResult Read(const Place& place, FileBytes* bytes, struct stat* status,
                         Attributes* attributes, size_t chunk, const Enough* enough,
                         const struct stat* named = nullptr) {
    const int fd = OpenRegular(place, O_RDONLY, nullptr, status, named);
    if (fd < 0) {
      return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::kMissing : ReadResult::kRefused;
    }
    const ReadResult result = ReadOpened(fd, status->st_size, chunk, enough, bytes);
    const int error = errno;
    if (result == ReadResult::kOk && attributes != nullptr) ReadAttributesOf(fd, attributes);
    close(fd);
    errno = error;
    return result;
  }

  // Reads of the size fstat gave, plus one byte to see the end, at most `chunk` bytes each; more
  // only if the file grew, and never more than kMaxFileSize + 1 bytes: a file that grows past the
  // limit is refused. With `enough`, stops (kOk) after the read call that makes it true.
  static ReadResult ReadOpened(int fd, off_t size, size_t chunk, const Enough* enough,
                               FileBytes* bytes) {
    if (size < 0 || static_cast<uintmax_t>(size) > kMaxFileSize) {
      errno = EFBIG;
      return ReadResult::kRefused;
    }
    size_t room = static_cast<size_t>(size) + 1;
    char* data = bytes->Room(room);
    if (data == nullptr) return ReadResult::kRefused;
    size_t used = 0;
    // The first read call takes `chunk` bytes, each later one four times as many: a read settled
    // near the start reads little, one that goes on takes few calls.
    size_t step = std::max<size_t>(chunk, 1);
    const size_t later_step = step > kMaxFileSize / 4 ? step : step * 4;
    for (;;) {
      const ssize_t n = read(fd, data + used, std::min(room - used, step));
      step = later_step;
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
  // file system without attributes gives none); `complete` false, with none kept, when their
  // names and values would take more than kMaxAttributeBytes.
  static void ReadAttributesOf(int fd, Attributes* attributes) {
    attributes->entries.clear();
    attributes->complete = true;
    std::string names;
    bool over = false;
    attributes->listed = ListAttributeNames(fd, &names, kMaxAttributeBytes, &over);
    size_t left = kMaxAttributeBytes - names.size();
    ForEachName(names, [&](const std::string& name) {
      std::string value;
      if (ReadAttribute(fd, name, &value, left, &over) && !over) {
        left -= value.size();
        attributes->entries.push_back({name, std::move(value)});
      } else if (over || errno != ENODATA) {  // ENODATA: removed since it was listed
        attributes->complete = false;
      }
      return !over;
    });
    if (over) {
      attributes->complete = false;
      attributes->entries.clear();
    }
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

}  // namespace morvale::posix
