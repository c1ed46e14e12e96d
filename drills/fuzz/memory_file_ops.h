// MemoryFileOps: an IniFileOps over one file held in memory, so that the fuzz target drives the
// five private-profile functions, bytes in and bytes out, without touching a disk. The file it
// serves is named by any path; a replacement is kept once it is renamed into place.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/posix/ini_file_ops.h"

namespace morvale::drills {

class MemoryFileOps : public posix::IniFileOps {
 public:
  // `exists` false: the file is missing. `mode`: its permission bits.
  MemoryFileOps(std::string bytes, bool exists, mode_t mode)
      : bytes_(std::move(bytes)), exists_(exists), mode_(mode) {}

  const std::string& bytes() const { return bytes_; }
  bool exists() const { return exists_; }
  // How many times a new file was put in place.
  int replacements() const { return replacements_; }

  posix::ReadResult ReadWholeFileBytes(const std::string&, posix::FileBytes* bytes,
                                       struct stat* status,
                                       posix::Attributes* attributes) override {
    if (!exists_) return posix::ReadResult::kMissing;
    if (!bytes->Assign(bytes_)) return posix::ReadResult::kRefused;
    if (attributes != nullptr) *attributes = {};
    *status = {};
    status->st_mode = S_IFREG | mode_;
    status->st_uid = geteuid();
    status->st_gid = getegid();
    status->st_size = static_cast<off_t>(bytes_.size());
    return posix::ReadResult::kOk;
  }
  // In chunks of at most kChunk bytes whatever the chunk asked for, so that small inputs too stop
  // early wherever the read's answer is settled.
  posix::ReadResult ReadFileBytesUntil(const std::string& path, posix::FileBytes* bytes,
                                       struct stat* status, size_t chunk,
                                       const Enough& enough) override {
    const posix::ReadResult result = ReadWholeFileBytes(path, bytes, status, nullptr);
    if (result != posix::ReadResult::kOk) return result;
    const size_t step = std::min<size_t>(std::max<size_t>(chunk, 1), kChunk);
    for (size_t used = std::min(step, bytes_.size()); used < bytes_.size();
         used = std::min(used + step, bytes_.size())) {
      if (enough(std::string_view(bytes_).substr(0, used))) {
        bytes->SetSize(used);
        break;
      }
    }
    return result;
  }
  // The one file, in a folder no other user may write.
  bool Locate(const std::string& path, posix::Place* place) override {
    place->folder = kFolder;
    place->name = posix::BaseOf(path);
    place->path = path;
    place->shared = false;
    return true;
  }
  void Release(posix::Place* place) override { place->folder = -1; }
  posix::ReadResult ReadPlaced(const posix::Place& place, posix::FileBytes* bytes,
                               struct stat* status, posix::Attributes* attributes) override {
    return ReadWholeFileBytes(place.path, bytes, status, attributes);
  }
  bool WaitUnlocked(const posix::Place&, const struct stat&, std::chrono::milliseconds) override {
    return true;
  }
  int CreateTemporary(const posix::Place& place, mode_t mode, std::string* name) override {
    *name = "." + place.name + ".memory";
    temporary_.clear();
    temporary_mode_ = mode & ~kUmask;  // as a creation with that mode makes it
    return kDescriptor;
  }
  bool Write(int fd, std::string_view bytes) override {
    if (fd != kDescriptor) return false;
    temporary_.append(bytes);
    return true;
  }
  bool CopyPermissions(int fd, mode_t mode) override {
    temporary_mode_ = mode & 07777;
    return fd == kDescriptor;
  }
  // One writer, no attributes, the process's own file: a replacement keeps everything, and the
  // steps of a write in place are never taken (they refuse, so that taking one shows as a 0).
  bool LockFolder(const posix::Place& place, std::chrono::milliseconds) override {
    return place.folder == kFolder;
  }
  void Unlock(const posix::Place&) override {}
  void RemoveStaleTemporaries(const posix::Place&) override {}
  bool StillNames(const posix::Place&, const struct stat*) override { return true; }
  bool ChangeOwner(int fd, uid_t, gid_t) override { return fd == kDescriptor; }
  bool CopyAttributes(int fd, const posix::Attributes&) override { return fd == kDescriptor; }
  int OpenExisting(const posix::Place&, const struct stat&) override { return -1; }
  bool Allocate(int, off_t, off_t) override { return false; }
  bool WriteAt(int, off_t, std::string_view) override { return false; }
  bool Truncate(int, off_t) override { return false; }
  bool SyncData(int) override { return false; }
  bool Sync(int fd) override { return fd == kDescriptor; }
  bool Close(int fd) override { return fd == kDescriptor; }
  bool Rename(const posix::Place&, const std::string&) override {
    bytes_ = std::move(temporary_);
    mode_ = temporary_mode_;
    exists_ = true;
    ++replacements_;
    return true;
  }
  bool SyncFolder(const posix::Place&) override { return true; }
  bool Remove(const posix::Place&, const std::string&) override { return true; }
  // Read-only comes from the permission bits alone.
  bool MayWrite(const posix::Place&) override { return true; }

 private:
  static constexpr size_t kChunk = 5;          // bytes a chunked read takes at a time
  static constexpr int kDescriptor = 1 << 20;  // never a real descriptor
  static constexpr int kFolder = kDescriptor + 1;
  static constexpr mode_t kUmask = 022;  // the umask a new file's mode meets

  std::string bytes_;
  bool exists_;
  mode_t mode_;
  std::string temporary_;
  mode_t temporary_mode_ = 0600;
  int replacements_ = 0;
};

}  // namespace morvale::drills
