// FailingFileOps: a test double of IniFileOps that forwards to the real operations and fails the
// first call of one chosen step, as a full disk, an I/O error or a lost rename would. For tests
// (and fault drills) of the file layer; install it with SetIniFileOps.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/ini_file_ops.h"

namespace morvale::ini {

// A failed Write writes half of its bytes first. Read steps and Remove never fail.
class FailingFileOps : public IniFileOps {
 public:
  // The steps of a write, in the order a write takes them.
  enum Step { kCreateTemporary, kWrite, kCopyPermissions, kSync, kClose, kRename, kSyncFolder };
  static constexpr Step kAllSteps[] = {kCreateTemporary, kWrite,  kCopyPermissions, kSync,
                                       kClose,           kRename, kSyncFolder};

  explicit FailingFileOps(Step step) : step_(step) {}

  ReadResult ReadWholeFile(const std::string& path, std::string* bytes, struct stat* st) override {
    return real_.ReadWholeFile(path, bytes, st);
  }
  bool ResolveLinks(const std::string& path, std::string* target) override {
    return real_.ResolveLinks(path, target);
  }
  int CreateTemporary(const std::string& folder, const std::string& base,
                      std::string* path) override {
    return Fails(kCreateTemporary) ? -1 : real_.CreateTemporary(folder, base, path);
  }
  bool Write(int fd, std::string_view bytes) override {
    if (!Fails(kWrite)) return real_.Write(fd, bytes);
    real_.Write(fd, bytes.substr(0, bytes.size() / 2));
    return false;
  }
  bool CopyPermissions(int fd, mode_t mode, uid_t uid, gid_t gid) override {
    return !Fails(kCopyPermissions) && real_.CopyPermissions(fd, mode, uid, gid);
  }
  bool Sync(int fd) override { return !Fails(kSync) && real_.Sync(fd); }
  bool Close(int fd) override {
    const bool closed = real_.Close(fd);  // the descriptor is gone either way, as with close(2)
    return !Fails(kClose) && closed;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Fails(kRename) && real_.Rename(from, to);
  }
  bool SyncFolder(const std::string& folder) override {
    return !Fails(kSyncFolder) && real_.SyncFolder(folder);
  }
  bool Remove(const std::string& path) override { return real_.Remove(path); }

  // True once the chosen step has failed.
  bool failed() const { return failed_; }

 private:
  bool Fails(Step step) {
    if (step != step_ || failed_) return false;
    failed_ = true;
    return true;
  }

  IniFileOps& real_ = PosixIniFileOps();
  Step step_;
  bool failed_ = false;
};

}  // namespace morvale::ini
