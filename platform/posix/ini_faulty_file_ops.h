// FaultyFileOps: a test double of IniFileOps that forwards every step to the real POSIX
// operations, records each call, and makes chosen calls fail as the OS would fail them (a full
// disk, an I/O error, a lost rename). The fault drills first record the steps of a clean write,
// then repeat the write once for every recorded call with that one call failing; the file layer's
// tests fail the first call of each step.
#pragma once

#include <sys/stat.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ini_file_ops.h"

namespace morvale::ini {

// The steps of IniFileOps, in the order a write takes them.
enum class Step {
  kResolveLinks,
  kReadOld,  // ReadWholeFileBytes: the read of the file being changed
  kCreateTemporary,
  kWrite,
  kCopyPermissions,
  kSync,
  kClose,
  kRename,
  kSyncFolder,
  kRemove,
};

// The steps of a write, in the order a write takes them.
inline constexpr Step kWriteSteps[] = {
    Step::kCreateTemporary, Step::kWrite,  Step::kCopyPermissions, Step::kSync,
    Step::kClose,           Step::kRename, Step::kSyncFolder};

const char* StepName(Step step);

struct Call {
  Step step;
  std::string path;  // the path the step names ("" for steps on a descriptor)
};

class FaultyFileOps : public IniFileOps {
 public:
  // Makes call number `index` (0-based, counted over all steps) fail; any number of them.
  void FailCall(size_t index) { failing_.insert(index); }
  // Makes the first call of `step` fail.
  void FailFirst(Step step) { failing_first_.insert(step); }

  // Every call made so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // How many of the chosen calls were reached (and so failed).
  size_t failures() const { return failures_; }

  // A failing read reports EIO (kRefused); a failing Write writes half its bytes first, as a disk
  // that fills up does; a failing Close still releases the descriptor, as close(2) does.
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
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
  // Forwarded, never failed or recorded: a write refused here is the read-only case, which the
  // file layer's tests make with real permission bits.
  bool MayWrite(const std::string& path) override { return real_.MayWrite(path); }

 private:
  // Records the call; true when it is to fail.
  bool Fails(Step step, std::string_view path = {});

  IniFileOps& real_ = PosixIniFileOps();
  std::set<size_t> failing_;
  std::set<Step> failing_first_;
  std::vector<Call> calls_;
  size_t failures_ = 0;
};

}  // namespace morvale::ini
