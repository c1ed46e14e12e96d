// FaultyFileOps: a test double of IniFileOps that forwards every step to the real POSIX
// operations, records each call, and makes chosen calls fail as the OS would fail them (a full
// disk, an I/O error, a refused owner or attribute, a lock another writer holds). The fault
// drills first record the steps of a clean write, then repeat the write once for every recorded
// call with that one call failing; the file layer's tests fail the first call of each step.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ini_file_ops.h"

namespace morvale::posix {

// The steps of IniFileOps, in the order a write takes them.
enum class Step {
  kResolveLinks,  // Locate: the folder opened, the links followed
  kLock,
  kReadOld,  // ReadPlaced: the read of the file being changed
  kReadAttributes,
  kFileLock,  // WaitUnlocked: no other program holds a lock on the file
  kCreateTemporary,
  kWrite,
  kChangeOwner,
  kCopyAttributes,
  kCopyPermissions,
  kSync,
  kClose,
  kCheckName,  // StillNames: the name still names the file read, just before the rename
  kRename,
  kSyncFolder,
  kRemove,
  kOpenExisting,
  kAllocate,
  kWriteAt,
  kTruncate,
  kSyncData,
};

// The steps of a replacement, in the order it takes them.
inline constexpr Step kWriteSteps[] = {
    Step::kCreateTemporary, Step::kWrite,     Step::kChangeOwner, Step::kCopyAttributes,
    Step::kCopyPermissions, Step::kSync,      Step::kClose,       Step::kCheckName,
    Step::kRename,          Step::kSyncFolder};

// The steps of a write in place, in the order it takes them.
inline constexpr Step kInPlaceSteps[] = {Step::kOpenExisting, Step::kAllocate, Step::kWriteAt,
                                         Step::kTruncate, Step::kSyncData};

const char* StepName(Step step);

struct Call {
  Step step;
  std::string path;  // the path the step names ("" for steps on a descriptor)
};

class FaultyFileOps : public IniFileOps {
 public:
  // Makes call number `index` (0-based, counted over all steps) fail with `error`; any number of
  // them.
  void FailCall(size_t index, int error = EIO) { failing_[index] = error; }
  // Makes the first call of `step` fail with `error`.
  void FailFirst(Step step, int error = EIO) { failing_first_[step] = error; }

  // Every call made so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  // How many of the chosen calls were reached (and so failed).
  size_t failures() const { return failures_; }

  // A failing read reports kRefused; a failing Write or WriteAt writes half its bytes first, as a
  // disk that fills up does; a failing Allocate makes half the room; a failing Close still
  // releases the descriptor, as close(2) does; a failing lock is one another writer held.
  // The attributes, read with the bytes, fail as their own step (kReadAttributes).
  ReadResult ReadWholeFileBytes(const std::string& path, FileBytes* bytes, struct stat* status,
                                Attributes* attributes) override;
  bool Locate(const std::string& path, Place* place) override;
  void Release(Place* place) override { real_.Release(place); }
  ReadResult ReadPlaced(const Place& place, FileBytes* bytes, struct stat* status,
                        Attributes* attributes) override;
  bool LockFolder(const Place& place, std::chrono::milliseconds wait) override;
  void Unlock(const Place& place) override { real_.Unlock(place); }
  bool WaitUnlocked(const Place& place, const struct stat& expected,
                    std::chrono::milliseconds wait) override;
  // Forwarded, never failed or recorded: its failures are ignored by the write.
  void RemoveStaleTemporaries(const Place& place) override { real_.RemoveStaleTemporaries(place); }
  int CreateTemporary(const Place& place, mode_t mode, std::string* name) override;
  bool Write(int fd, std::string_view bytes) override;
  bool ChangeOwner(int fd, uid_t uid, gid_t gid) override;
  bool CopyAttributes(int fd, const Attributes& attributes) override;
  bool CopyPermissions(int fd, mode_t mode) override;
  bool Sync(int fd) override;
  bool Close(int fd) override;
  bool StillNames(const Place& place, const struct stat* expected) override;
  bool Rename(const Place& place, const std::string& from) override;
  bool SyncFolder(const Place& place) override;
  bool Remove(const Place& place, const std::string& name) override;
  int OpenExisting(const Place& place, const struct stat& expected) override;
  bool Allocate(int fd, off_t offset, off_t length) override;
  bool WriteAt(int fd, off_t offset, std::string_view bytes) override;
  bool Truncate(int fd, off_t length) override;
  bool SyncData(int fd) override;
  // Forwarded, never failed or recorded: a write refused here is the read-only case, which the
  // file layer's tests make with real permission bits.
  bool MayWrite(const Place& place) override { return real_.MayWrite(place); }

 private:
  // Records the call; true (with errno set to the chosen error) when it is to fail.
  bool Fails(Step step, std::string_view path = {});

  IniFileOps& real_ = PosixIniFileOps();
  std::map<size_t, int> failing_;
  std::map<Step, int> failing_first_;
  std::vector<Call> calls_;
  size_t failures_ = 0;
};

}  // namespace morvale::posix
