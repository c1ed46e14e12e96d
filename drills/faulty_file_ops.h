// FaultyFileOps: an IniFileOps that forwards every step to the real POSIX operations, records each
// call, and makes chosen calls fail as the OS would fail them (a full disk, an I/O error, a lost
// rename). The fault drills first record the steps of a clean write, then repeat the write once
// for every recorded call with that one call failing.
#pragma once

#include <sys/stat.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ini_file_ops.h"

namespace morvale::drills {

// The steps of IniFileOps, in the order a write takes them.
enum class Step {
  kResolveLinks,
  kReadOld,  // ReadWholeFile: the read of the file being changed
  kCreateTemporary,
  kWrite,
  kCopyPermissions,
  kSync,
  kClose,
  kRename,
  kSyncFolder,
  kRemove,
};

const char* StepName(Step step);

struct Call {
  Step step;
  std::string path;  // the path the step names ("" for steps on a descriptor)
};

class FaultyFileOps : public ini::IniFileOps {
 public:
  // Makes call number `index` (0-based, counted over all steps) fail; any number of them.
  void FailCall(size_t index) { failing_.insert(index); }

  // Every call made so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // How many of the chosen calls were reached (and so failed).
  size_t failures() const { return failures_; }

  // A failing read reports EIO (kRefused); a failing Write writes half its bytes first, as a disk
  // that fills up does; a failing Close still releases the descriptor, as close(2) does.
  ini::ReadResult ReadWholeFile(const std::string& path, std::string* bytes,
                                struct stat* status) override;
  bool ResolveLinks(const std::string& path, std::string* target) override;
  int CreateTemporary(const std::string& folder, const std::string& base,
                      std::string* path) override;
  bool Write(int fd, std::string_view bytes) override;
  bool CopyPermissions(int fd, mode_t mode, uid_t uid, gid_t gid) override;
  bool Sync(int fd) override;
  bool Close(int fd) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool SyncFolder(const std::string& folder) override;
  bool Remove(const std::string& path) override;

 private:
  // Records the call; true when it is to fail.
  bool Fails(Step step, std::string_view path = {});

  ini::IniFileOps& real_ = ini::PosixIniFileOps();
  std::set<size_t> failing_;
  std::vector<Call> calls_;
  size_t failures_ = 0;
};

// Installs `ops` as the engine's file layer for the life of the object.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(ini::IniFileOps* ops) : previous_(ini::SetIniFileOps(ops)) {}
  ~ScopedFileOps() { ini::SetIniFileOps(previous_); }
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  ini::IniFileOps* previous_;
};

}  // namespace morvale::drills
