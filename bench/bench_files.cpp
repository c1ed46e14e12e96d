/*
 * Gives the benchmarks their raw POSIX file work: reading a whole file, replacing one durably,
 * writing one plainly, flushing a file system and naming its type. Failed opens, reads, writes and
 * renames go through one helper that turns errno into a std::runtime_error, while an unreadable
 * file system type just becomes "unknown". The durable replace and the plain write share one write
 * loop and differ in the fsync and rename steps around it.
 */
#include "bench/bench_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/code_page.h"
#include "platform/posix/path_mapping.h"

namespace morvale::bench {

namespace fs = std::filesystem;

namespace {

// Reads errno itself, so it must be called while errno still holds the failed call's code. Where
// no call failed, the caller sets errno first.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + "(" + path + "): " + std::strerror(errno));
}

// One write may take fewer bytes than asked: if 1000 of 4096 are written, the next turn starts at
// byte 1000 with 3096 left. Empty input makes no write call.
void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write", path);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::string FileSystemType(const fs::path& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case TMPFS_MAGIC:
      return "tmpfs";
    case XFS_SUPER_MAGIC:
      return "xfs";
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case OVERLAYFS_SUPER_MAGIC:
      return "overlayfs";
    default:
      // A type outside the list is labelled with its magic number in hex, so results from
      // different file systems still stay apart.
      return "0x" + [&] {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(info.f_type));
        return std::string(hex);
      }();
  }
}

PlainReadBytes PlainRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  struct stat status;
  if (fstat(fd, &status) != 0) Fail("fstat", path);
  PlainReadBytes bytes;
  bytes.size = static_cast<size_t>(status.st_size);
  bytes.data.reset(new char[bytes.size]);  // not zero-filled: the read is the only pass
  size_t used = 0;
  for (;;) {
    // Once the buffer is full, the read into the byte of room left must meet the end.
    char end_probe;
    // While the buffer has room, the read goes there; after that a single spare byte is offered.
    // An empty file goes straight to the spare byte.
    char* const into = used < bytes.size ? bytes.data.get() + used : &end_probe;
    const size_t room = used < bytes.size ? bytes.size - used : 1;
    const ssize_t n = read(fd, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("read", path);
    if (n == 0) break;
    // A byte in the probe means the file is longer than fstat said. The read itself succeeded, so
    // errno is set by hand for the message.
    if (into == &end_probe) {
      errno = EFBIG;
      Fail("read (the file grew)", path);
    }
    used += static_cast<size_t>(n);
  }
  close(fd);
  if (used != bytes.size) {
    errno = EIO;
    Fail("read (the file shrank)", path);
  }
  return bytes;
}

void DurableReplace(const std::string& path, std::string_view bytes, mode_t mode) {
  const std::string folder = fs::path(path).parent_path().string();
  std::string temp = path + ".limit-XXXXXX";
  // Replaces the six X's in `temp` with the name it made, so `temp` names the real file from here
  // on. It lies beside `path` because rename cannot cross file systems.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Fail("mkostemp", temp);
  WriteAll(fd, bytes, temp);
  if (fchmod(fd, mode) != 0) Fail("fchmod", temp);
  // The data must reach the disk before the rename, or a crash could leave `path` naming a file
  // with incomplete content.
  if (fsync(fd) != 0) Fail("fsync", temp);
  if (close(fd) != 0) Fail("close", temp);
  if (rename(temp.c_str(), path.c_str()) != 0) Fail("rename", temp);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) Fail("open", folder);
  // The rename changes the folder, not the file, so the folder needs its own fsync for the new
  // name to last.
  if (fsync(dir) != 0) Fail("fsync", folder);
  close(dir);
}

void PlainWrite(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open", path);
  WriteAll(fd, bytes, path);
  if (close(fd) != 0) Fail("close", path);
}

void SyncFileSystem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  syncfs(fd);
  close(fd);
}

std::string AnsiWindowsPath(const std::string& native) { return ToAnsi(FromNativePath(native)); }

}  // namespace morvale::bench
