#include "platform/posix/ini_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <string_view>

namespace morvale::posix {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one lookup

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Closes `fd` keeping errno.
void CloseKeepingErrno(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

// The path's parts between slashes, "." and empty parts left out, in front of `pending`.
void PushParts(const std::string& path, std::deque<std::string>* pending) {
  std::deque<std::string> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  pending->insert(pending->begin(), parts.begin(), parts.end());
}

// The folder `fd` (O_PATH) reopened read-only, or kept O_PATH when it cannot be read.
int Readable(int fd) {
  const int readable = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) {
    if (errno == EACCES) return fd;
    CloseKeepingErrno(fd);
    return -1;
  }
  close(fd);
  return readable;
}

// The target of the link `fd` (O_PATH | O_NOFOLLOW) once its owner is judged; false with errno.
bool ReadLink(int fd, const struct stat& st, std::string* target) {
  if (!MayFollow(st)) {
    errno = EPERM;
    return false;
  }
  char link[PATH_MAX];
  const ssize_t n = readlinkat(fd, "", link, sizeof(link));
  if (n <= 0 || n == static_cast<ssize_t>(sizeof(link))) {
    if (n >= 0) errno = ENAMETOOLONG;
    return false;
  }
  target->assign(link, static_cast<size_t>(n));
  return true;
}

// One folder at a time, each part opened O_PATH | O_NOFOLLOW and its status taken from that
// descriptor; a link among them judged and its target's parts looked up in its place.
int WalkFolder(int base, const std::string& path, bool readable, int* links) {
  int current = openat(base, path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return -1;
  std::deque<std::string> pending;
  PushParts(path, &pending);
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    const int next = openat(current, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (next < 0 || fstat(next, &st) != 0) {
      if (next >= 0) CloseKeepingErrno(next);
      CloseKeepingErrno(current);
      return -1;
    }
    if (S_ISDIR(st.st_mode)) {
      close(current);
      current = next;
      continue;
    }
    std::string target;
    const bool link = S_ISLNK(st.st_mode);
    if (!link || ++*links > kMaxLinks || !ReadLink(next, st, &target)) {
      if (!link) errno = ENOTDIR;
      if (link && *links > kMaxLinks) errno = ELOOP;
      CloseKeepingErrno(next);
      CloseKeepingErrno(current);
      return -1;
    }
    close(next);
    if (target.starts_with('/')) {
      close(current);
      current = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (current < 0) return -1;
    }
    PushParts(target, &pending);
  }
  return readable ? Readable(current) : current;
}

// openat2 with RESOLVE_NO_SYMLINKS: -1 with ELOOP when the path holds a link, ENOSYS where the
// kernel lacks the call.
int OpenWithoutLinks(int base, const std::string& path, uint64_t flags) {
  struct open_how how = {};
  how.flags = flags | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, base, path.c_str(), &how, sizeof(how)));
}

int OpenFolderCounting(int base, const std::string& path, bool readable, int* links) {
  int fd = OpenWithoutLinks(base, path, readable ? O_RDONLY : O_PATH);
  if (fd < 0 && errno == EACCES && readable) fd = OpenWithoutLinks(base, path, O_PATH);
  if (fd >= 0) return fd;
  if (errno != ELOOP && errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG) {
    return -1;
  }
  return WalkFolder(base, path, readable, links);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

}  // namespace

bool MayFollow(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

bool FolderIsShared(const struct stat& st) {
  // The user is asked for only where the bits and a root owner do not settle it.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
  return st.st_uid != 0 && st.st_uid != geteuid();
}

int OpenFolder(int base, const std::string& path) {
  int links = 0;
  return OpenFolderCounting(base, path, true, &links);
}

bool LocateFile(const std::string& path, Place* place, bool readable) {
  place->file = -1;
  std::string folder = FolderOf(path);
  place->name = BaseOf(path);
  int links = 0;
  place->folder = OpenFolderCounting(AT_FDCWD, folder, readable, &links);
  if (place->folder < 0) return false;
  const auto fail = [&] {
    CloseKeepingErrno(place->folder);
    place->folder = -1;
    return false;
  };
  for (;;) {
    struct stat st;
    if (fstat(place->folder, &st) != 0) return fail();
    place->shared = FolderIsShared(st);
    place->path = Joined(folder, place->name);
    if (place->name.empty() || place->name == "." || place->name == "..") {
      errno = EISDIR;
      return fail();
    }
    // A name only this process's user or root could have made a link is judged from its status
    // by name; in a shared folder the type comes from the descriptor that reads the link.
    place->named_known = false;
    if (!place->shared) {
      if (fstatat(place->folder, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? true : fail();
      }
      if (!S_ISLNK(st.st_mode)) {
        place->named = st;
        place->named_known = true;
        return true;
      }
    }
    const int link = openat(place->folder, place->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return errno == ENOENT ? true : fail();
    std::string target;
    if (fstat(link, &st) != 0) {
      CloseKeepingErrno(link);
      return fail();
    }
    if (!S_ISLNK(st.st_mode)) {
      if (readable) {
        close(link);
      } else {  // a read reopens this very descriptor
        place->file = link;
        place->named = st;
        place->named_known = true;
      }
      return true;
    }
    if (++links > kMaxLinks || !ReadLink(link, st, &target)) {
      if (links > kMaxLinks) errno = ELOOP;
      CloseKeepingErrno(link);
      return fail();
    }
    close(link);
    // The target's folder, from the link's folder for a relative target.
    const std::string target_folder = FolderOf(target);
    const int next = OpenFolderCounting(target.starts_with('/') ? AT_FDCWD : place->folder,
                                        target_folder, readable, &links);
    if (next < 0) return fail();
    close(place->folder);
    place->folder = next;
    folder =
        target.starts_with('/') || folder == "." ? target_folder : Joined(folder, target_folder);
    place->name = BaseOf(target);
  }
}

namespace {

// The folder of this thread's last read, kept open (O_PATH) with its status, so that the next
// read in it looks its path up once (a status of the path, compared with the one kept: the same
// device, inode and change time) instead of opening and closing it: reads cost no more system
// calls than they did by name. A folder changed since (a file created, renamed or removed in it,
// its mode changed) is opened afresh.
class KeptFolder {
 public:
  ~KeptFolder() { Drop(); }
  KeptFolder() = default;
  KeptFolder(const KeptFolder&) = delete;
  KeptFolder& operator=(const KeptFolder&) = delete;

  // The kept descriptor when `folder` still names that folder (its last part not followed), with
  // *now its status; else -1. The descriptor is this object's alone: the program never closes a
  // descriptor it did not open (only a child about to exec closes them all).
  int Lend(std::string_view folder, struct stat* now) const {
    if (fd_ < 0 || folder != path_) return -1;
    if (fstatat(AT_FDCWD, path_.c_str(), now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(now->st_mode) ||
        !SameFile(*now, status_) || now->st_ctim.tv_sec != status_.st_ctim.tv_sec ||
        now->st_ctim.tv_nsec != status_.st_ctim.tv_nsec) {
      return -1;  // another folder, or this one changed (a new folder may reuse an inode number)
    }
    return fd_;
  }
  // Keeps `fd`, the folder `folder` names; false (and `fd` stays the caller's) when it cannot.
  bool Keep(const std::string& folder, int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    Drop();
    fd_ = fd;
    path_ = folder;
    status_ = st;
    return true;
  }

 private:
  void Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::string path_;
  struct stat status_ = {};
};

thread_local KeptFolder t_kept;

}  // namespace

bool LocateForRead(const std::string& path, Place* place, bool* borrowed) {
  *borrowed = false;
  // The folder's part of the path as FolderOf gives it, without a copy of it on this common path.
  const size_t slash = path.rfind('/');
  const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                  : slash == 0               ? std::string_view("/")
                                               : std::string_view(path).substr(0, slash);
  struct stat now;
  const int kept = t_kept.Lend(folder, &now);
  place->file = -1;
  if (kept >= 0) {
    place->folder = kept;
    place->name = BaseOf(path);
    place->shared = FolderIsShared(now);
    place->named_known = false;
    // Where the name is a link or cannot be looked at, the whole lookup is made afresh. In a
    // shared folder the name's status comes from its O_PATH descriptor, which the read reopens.
    if (!place->name.empty() && place->name != "." && place->name != "..") {
      if (place->shared) {
        const int file = openat(kept, place->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (file >= 0 && fstat(file, &place->named) == 0 && !S_ISLNK(place->named.st_mode)) {
          place->file = file;
          place->named_known = true;
          *borrowed = true;
          return true;
        }
        if (file >= 0) close(file);
      } else if (fstatat(kept, place->name.c_str(), &place->named, AT_SYMLINK_NOFOLLOW) == 0 &&
                 !S_ISLNK(place->named.st_mode)) {
        place->named_known = true;
        *borrowed = true;
        return true;
      }
      if (errno == ENOENT) {
        *borrowed = true;
        return true;
      }
    }
  }
  if (!LocateFile(path, place, false)) return false;
  // A file straight in the folder its path names is what the next read most likely asks for.
  if (place->named_known && place->path == path &&
      t_kept.Keep(std::string(folder), place->folder)) {
    *borrowed = true;
  }
  return true;
}

int OpenRegular(const Place& place, int flags, const struct stat* expected, struct stat* status,
                const struct stat* known) {
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  const auto refuse_type = [&](const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
      errno = ELOOP;
    } else if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (expected != nullptr && !SameFile(st, *expected)) {
      errno = ESTALE;
    } else if (reading && expected == nullptr &&
               static_cast<uintmax_t>(st.st_size) > kMaxFileSize) {
      errno = EFBIG;
    } else {
      return false;
    }
    return true;
  };
  const int open_flags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
  int fd = -1;
  struct stat named;
  if (!place.shared) {
    // Only this process's user or root may change the folder: the name's type, checked first,
    // stays what it was for the open.
    if (known != nullptr) {
      named = *known;
    } else if (fstatat(place.folder, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      return -1;
    }
    if (refuse_type(named)) return -1;
    fd = openat(place.folder, place.name.c_str(), open_flags);
  } else {
    // Anyone may swap the name: the file is opened O_PATH (which opens no device, fifo or folder
    // for reading or writing), judged from that descriptor, and only a regular file reopened
    // through it, which cannot be swapped.
    const bool given = known != nullptr && place.file >= 0;  // Locate's, the caller's to close
    const int path_fd =
        given ? place.file
              : openat(place.folder, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path_fd < 0) return -1;
    if (given) named = *known;
    if ((!given && fstat(path_fd, &named) != 0) || refuse_type(named)) {
      if (!given) CloseKeepingErrno(path_fd);
      return -1;
    }
    char proc[32];
    std::snprintf(proc, sizeof(proc), "/proc/self/fd/%d", path_fd);
    fd = open(proc, (flags | O_NOCTTY | O_CLOEXEC) & ~O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
      // No /proc: the name opened again, without blocking, and checked below (the weaker case).
      fd = openat(place.folder, place.name.c_str(), open_flags);
    }
    if (!given) CloseKeepingErrno(path_fd);
  }
  if (fd < 0) return -1;
  if (known != nullptr && !place.shared) {
    // A read right after Locate in a folder nobody else may change: the name's status, taken a
    // moment ago, is the file's (a writer of ours may have renamed a new file in since, which is
    // as regular; its size only sizes the first read).
    *status = named;
    return fd;
  }
  if (fstat(fd, status) != 0) {
    CloseKeepingErrno(fd);
    return -1;
  }
  if (!S_ISREG(status->st_mode) || !SameFile(*status, named)) {
    close(fd);
    errno = ESTALE;
    return -1;
  }
  return fd;
}

}  // namespace morvale::posix
