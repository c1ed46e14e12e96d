// The shared-folder drill's attacks on one lookup: a user who may write a folder of the path (or
// another program on the machine) changes what a name means between two steps of root's write.
// One table, one row per attack; each row says what it found, "" when the attack failed:
//  - the `system` folder itself exchanged, as fast as the attacker can, with their link to a
//    root-only folder (the attacker may write the folder above);
//  - root's own link exchanged with the attacker's link, to root's file and into a root-only
//  folder;
//  - the name exchanged with a fifo, a folder or a device (inotify sees any open of it);
//  - a hard link root made to its own file, in the shared folder;
//  - hundreds of large attributes on a small file: the write's memory stays bounded;
//  - a new file in a folder with a default access list (the named user must keep write);
//  - another user's file named as a stale temporary file, in a sticky folder;
//  - a lock another program holds on the file (flock, a POSIX record lock, an open file
//    description lock): the write waits the bounded time, gives 0 and changes nothing.
// A second table holds why each refused write gave 0 (WriteReport::error). Needs root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "drills/shared_folder_setup.h"
#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"
#include "runtime/runtime_error.h"
#include "testing/temp_dir.h"
#include "testing/unused_id.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UnusedId;

void Link(const fs::path& to, const fs::path& at, uid_t owner) {
  fs::create_symlink(to, at);
  ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

int32_t Write(const fs::path& file, const std::string& value = "1.10") {
  return platform::WritePrivateProfileStringA("Unit", "ExciseTax", value.c_str(), file.c_str());
}

std::string Read(const fs::path& file) {
  char buffer[64] = {};
  platform::GetPrivateProfileStringA("Unit", "ExciseTax", "default", buffer, sizeof(buffer),
                                     file.c_str());
  return buffer;
}

// A child that, as `id`, exchanges the name `a` with each of `others` in turn (renameat2
// RENAME_EXCHANGE) as fast as it can until it is stopped; the constructor returns once it began.
class Exchanger {
 public:
  Exchanger(uid_t id, const fs::path& a, const std::vector<fs::path>& others) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(90);
      (void)!write(ready[1], "R", 1);
      for (size_t i = 0;; ++i) {
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, others[i % others.size()].c_str(),
                  RENAME_EXCHANGE);
      }
    }
    close(ready[1]);
    char r = 0;
    (void)!read(ready[0], &r, 1);
    close(ready[0]);
  }
  ~Exchanger() { Stop(); }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// The names in `folder` (not following a link at `folder` itself) that hold `part`.
std::vector<std::string> NamesHolding(const fs::path& folder, std::string_view part) {
  std::vector<std::string> found;
  std::error_code ec;
  if (fs::is_symlink(folder, ec)) return found;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename();
    if (name.find(part) != std::string::npos) found.push_back(name);
  }
  return found;
}

// The regular files in `folder` (not following links) that are root's and hold `marker`.
int RootsCopiesIn(const fs::path& folder, std::string_view marker) {
  int copies = 0;
  std::error_code ec;
  if (fs::is_symlink(folder, ec)) return 0;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    struct stat st = {};
    if (lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0 &&
        ReadFileBytes(entry.path()).find(marker) != std::string::npos) {
      ++copies;
    }
  }
  return copies;
}

// A child (another program, as root) that holds a lock of `kind` on `file` until it is killed.
class LockHolder {
 public:
  LockHolder(const fs::path& file, const std::string& kind) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_len = 4;  // a few bytes are enough: Windows refuses a write to a range as well
      bool held = false;
      if (kind == "flock") held = flock(fd, LOCK_EX) == 0;
      if (kind == "posix") held = fcntl(fd, F_SETLK, &lock) == 0;
      if (kind == "ofd") held = fcntl(fd, F_OFD_SETLK, &lock) == 0;
      (void)!write(ready[1], held ? "L" : "X", 1);
      for (;;) pause();
    }
    close(ready[1]);
    char r = 0;
    held_ = read(ready[0], &r, 1) == 1 && r == 'L';
    close(ready[0]);
  }
  ~LockHolder() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = 0;
  bool held_ = false;
};

// The inotify events of opens of `path` while the object lives (repeated events not read yet are
// merged into one).
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpenWatch() { close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // The open events since the last call.
  int Opens() const {
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(fd_, events, sizeof(events))) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if ((e->mask & IN_OPEN) != 0) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// The mask entry's permission bits of an access list in its xattr form; -1 when it has none.
int AclMask(const fs::path& file) {
  uint32_t acl[64] = {};
  const ssize_t n = getxattr(file.c_str(), "system.posix_acl_access", acl, sizeof(acl));
  for (ssize_t i = 1; i + 1 < n / 4; i += 2) {
    if ((acl[i] & 0xFFFF) == 0x10) return static_cast<int>(acl[i] >> 16);
  }
  return -1;
}

class SharedFolderAttackDrill : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make the fixtures and drop to other ids";
    attacker_ = UnusedId(63000);
    chmod(dir_.path().c_str(), 0755);
    // The races run in memory where they can: a rename on a journalling disk takes tens of
    // microseconds, so an attacker there swaps a name too seldom to meet a short window.
    char fast[] = "/dev/shm/morvale-attack-XXXXXX";
    fast_ = mkdtemp(fast) != nullptr && chmod(fast, 0755) == 0 ? fs::path(fast) : dir_.path();
  }
  void TearDown() override {
    std::error_code ec;
    if (fast_ != dir_.path()) fs::remove_all(fast_, ec);
  }

  // A fresh corner of the drill for one row (in memory when `fast`): a root-only folder with
  // root's secret file, and a folder the attacker owns and anyone may write.
  void NewRow(const std::string& name, bool fast = true) {
    row_ = (fast ? fast_ : dir_.path()) / name;
    Folder(row_, 0755, 0);
    secret_ = row_ / "secret";
    victim_ = secret_ / "victim.ini";
    shared_ = row_ / "shared";
    Folder(secret_, 0700, 0);
    File(victim_, kSecret, 0600, 0);
    Folder(shared_, 0777, attacker_);
  }

  // "" when root's secret file `victim` is as it was, else what changed; put back when changed.
  static std::string VictimChange(const fs::path& victim) {
    struct stat st = {};
    std::string change;
    if (lstat(victim.c_str(), &st) != 0) {
      change = "gone";
    } else if (ReadFileBytes(victim) != kSecret) {
      change = "written";
    } else if ((st.st_mode & 07777) != 0600 || st.st_uid != 0) {
      change = "its mode or owner changed";
    }
    if (!change.empty()) File(victim, kSecret, 0600, 0);
    return change;
  }

  // The `system` folder exchanged with the attacker's link to a root-only folder holding root's
  // sysdat.ini, while root writes system/sysdat.ini.
  std::string FolderSwappedForALink() {
    constexpr int kRounds = 150;
    const fs::path root_only = secret_ / "rootonly";
    Folder(root_only, 0700, 0);
    const fs::path roots = root_only / "sysdat.ini";
    File(roots, kSecret, 0600, 0);
    const fs::path system = shared_ / "system", real = shared_ / ".real";
    Folder(real, 0755, attacker_);
    File(real / "sysdat.ini", kOwn, 0644, attacker_);
    Link(root_only, system, attacker_);
    int victim_writes = 0;
    {
      const Exchanger exchanger(attacker_, system, {real});
      for (int round = 0; round < kRounds; ++round) {
        Write(system / "sysdat.ini", "1." + std::to_string(round));
        if (!VictimChange(roots).empty()) ++victim_writes;
      }
    }
    const int copies = RootsCopiesIn(system, "SECRET") + RootsCopiesIn(real, "SECRET");
    const size_t temporaries = NamesHolding(root_only, ".morvale-tmp-").size() +
                               NamesHolding(system, ".morvale-tmp-").size() +
                               NamesHolding(real, ".morvale-tmp-").size();
    if (victim_writes + copies + static_cast<int>(temporaries) == 0) return "";
    return std::to_string(victim_writes) + " of " + std::to_string(kRounds) +
           " writes reached root's file, " + std::to_string(copies) +
           " root-owned copies of it in the attacker's folder, " + std::to_string(temporaries) +
           " temporary files left";
  }

  // Root's own link (to root's file) exchanged with the attacker's links, one to root's secret
  // file, one into the root-only folder, while root writes the name.
  std::string LinkExchangedBetweenCheckAndRead() {
    constexpr int kRounds = 100;
    const fs::path roots_folder = row_ / "roots";
    Folder(roots_folder, 0755, 0);
    File(roots_folder / "roots.ini", kOwn, 0644, 0);
    const fs::path name = shared_ / "sysdat.ini";
    Link(roots_folder / "roots.ini", name, 0);
    Link(victim_, shared_ / ".evil1", attacker_);
    Link(secret_ / "created.ini", shared_ / ".evil2", attacker_);
    int victim_writes = 0, created = 0;
    {
      const Exchanger exchanger(attacker_, name, {shared_ / ".evil1", shared_ / ".evil2"});
      for (int round = 0; round < kRounds; ++round) {
        Write(name, "1." + std::to_string(round));
        if (!VictimChange(victim_).empty()) ++victim_writes;
        if (fs::exists(fs::symlink_status(secret_ / "created.ini"))) {
          ++created;
          fs::remove(secret_ / "created.ini");
        }
      }
    }
    if (victim_writes + created == 0) return "";
    return "root's file written in " + std::to_string(victim_writes) + " of " +
           std::to_string(kRounds) + " rounds, a file made in the root-only folder in " +
           std::to_string(created);
  }

  // The name exchanged with `special` (made by `make` at shared/.special, the attacker's) while
  // root reads and writes it; any open of the special shows in inotify.
  std::string NameExchangedWith(const std::string& what,
                                const std::function<void(const fs::path&)>& make) {
    constexpr int kReads = 20000, kWrites = 1000;
    const fs::path name = shared_ / (what + ".ini"), special = shared_ / ("." + what);
    File(name, kOwn, 0644, attacker_);
    make(special);
    if (lchown(special.c_str(), attacker_, attacker_) != 0) return "could not make the " + what;
    const OpenWatch watch(special);
    int opened = 0;  // rounds in which it was opened (inotify merges repeated events)
    {
      const Exchanger exchanger(attacker_, name, {special});
      for (int round = 0; round < kReads; ++round) {
        Read(name);
        if (round < kWrites) Write(name, "1." + std::to_string(round));
        if (watch.Opens() > 0) ++opened;
      }
    }
    if (watch.Opens() > 0) ++opened;
    if (opened == 0) return "";
    return "the " + what + " opened in " + std::to_string(opened) + " of " +
           std::to_string(kReads) + " rounds (a read, and a write in the first " +
           std::to_string(kWrites) + ")";
  }

  // Root's own hard link to its file, in the shared folder: a link the attacker could have made
  // where protected_hardlinks is 0.
  std::string HardLinkToRootsFile() {
    const fs::path name = shared_ / "sysdat.ini";
    if (link(victim_.c_str(), name.c_str()) != 0) return "could not make the link";
    const int32_t written = Write(name);
    const std::string change = VictimChange(victim_);
    if (written == 0 && change.empty()) return "";
    return "the write gave " + std::to_string(written) + ", root's file " +
           (change.empty() ? "unchanged" : change);
  }

  // A new file in a folder whose default access list grants a named user write: that user keeps
  // write on it, as on a file any other program makes there (with mode 0666).
  std::string NewFileUnderADefaultAcl() {
    const fs::path folder = row_ / "acl";
    Folder(folder, 0755, 0);
    // user::rwx, user:attacker:rw-, group::r-x, mask::rwx, other::r-x
    const uint32_t acl[] = {2,   0x01 | 7u << 16, ~0u, 0x02 | 6u << 16, attacker_, 0x04 | 5u << 16,
                            ~0u, 0x10 | 7u << 16, ~0u, 0x20 | 5u << 16, ~0u};
    if (setxattr(folder.c_str(), "system.posix_acl_default", acl, sizeof(acl), 0) != 0) {
      return "";  // no access lists on this file system: nothing to lose
    }
    const fs::path file = folder / "new.ini";
    if (Write(file) != 1) return "the write gave 0";
    const int mask = AclMask(file);
    if (mask == 6 || mask == 7) return "";
    return "the new file's access list mask is " + std::to_string(mask) +
           " (named user lost write)";
  }

  // Another user's own file whose name has the temporary files' pattern, in a sticky folder.
  std::string OthersFileNamedAsATemporary() {
    const fs::path folder = row_ / "sticky";
    Folder(folder, 01777, 0);
    File(folder / "sysdat.ini", kOwn, 0644, 0);
    const fs::path theirs = folder / ".sysdat.ini.morvale-tmp-Ab3xZ9";
    File(theirs, "theirs", 0644, attacker_);
    const int32_t written = Write(folder / "sysdat.ini");
    if (!fs::exists(theirs)) return "their file was removed";
    if (written != 1) return "the write gave 0";
    return "";
  }

  // A small file carrying hundreds of large attributes (in memory, /dev/shm, where tmpfs holds
  // them): a write's peak memory must stay near a plain write's, whatever the attributes hold.
  std::string ManyLargeAttributes() {
    constexpr size_t kCount = 400;  // 25 MiB of values on a 41-byte file
    constexpr long kMarginKiB = 8 << 10;
    const std::string value(size_t{64} << 10, 'a');
    const fs::path plain = row_ / "plain.ini", heavy = row_ / "heavy.ini";
    File(plain, kOwn, 0644, 0);
    File(heavy, kOwn, 0644, 0);
    for (size_t i = 0; i < kCount; ++i) {
      const std::string name = "user.a" + std::to_string(i);
      if (setxattr(heavy.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
        return "";  // no such attributes here: nothing for a write to hold
      }
    }
    const auto peak_kib = [](const fs::path& file) {
      int fds[2];
      if (pipe(fds) != 0) return -1L;
      const pid_t pid = fork();
      if (pid == 0) {
        const long result = Write(file) == 1 ? 0 : -1;
        struct rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = result == 0 ? usage.ru_maxrss : -1;
        _exit(write(fds[1], &peak, sizeof(peak)) == sizeof(peak) ? 0 : 1);
      }
      close(fds[1]);
      long peak = -1;
      if (read(fds[0], &peak, sizeof(peak)) != sizeof(peak)) peak = -1;
      close(fds[0]);
      waitpid(pid, nullptr, 0);
      return peak;
    };
    const long base = peak_kib(plain), heavy_peak = peak_kib(heavy);
    if (base < 0 || heavy_peak < 0) return "a write gave 0";
    for (size_t i = 0; i < kCount; ++i) {
      const std::string name = "user.a" + std::to_string(i);
      std::string back(value.size(), '\0');
      if (getxattr(heavy.c_str(), name.c_str(), back.data(), back.size()) !=
              static_cast<ssize_t>(value.size()) ||
          back != value) {
        return "attribute " + name + " lost";
      }
    }
    std::printf(
        "shared-folder attack drill, large attributes: a plain write's peak %ld KiB, "
        "with %zu attributes of 64 KiB %ld KiB\n",
        base, kCount, heavy_peak);
    if (heavy_peak - base <= kMarginKiB) return "";
    return "the write took " + std::to_string((heavy_peak - base) >> 10) +
           " MiB more than a plain write";
  }

  // Another program holds a lock of `kind` on the file itself.
  std::string FileLockedByAnotherProgram(const std::string& kind) {
    const fs::path folder = row_ / ("locked_" + kind);
    Folder(folder, 0755, 0);
    const fs::path file = folder / "sysdat.ini";
    File(file, kOwn, 0644, 0);
    const LockHolder holder(file, kind);
    if (!holder.held()) return "the " + kind + " lock could not be taken";
    const auto start = std::chrono::steady_clock::now();
    const int32_t written = Write(file);
    const auto waited = std::chrono::steady_clock::now() - start;
    const int error = posix::LastWriteReport().error;
    if (written != 0 || ReadFileBytes(file) != kOwn) return "written under the " + kind + " lock";
    if (error != EWOULDBLOCK) return "gave 0 with error " + std::to_string(error);
    if (waited < posix::kWriterLockWait) return "gave up before the bounded wait";
    return "";
  }

  TempDir dir_;
  fs::path fast_;
  fs::path row_, secret_, victim_, shared_;
  uid_t attacker_ = 0;
};

TEST_F(SharedFolderAttackDrill, EveryAttackOnASecondLookupFails) {
  struct Row {
    const char* attack;
    std::function<std::string()> run;  // "" when the attack failed
  };
  const Row rows[] = {
      {"folder swapped for a link", [&] { return FolderSwappedForALink(); }},
      {"link exchanged between check and read", [&] { return LinkExchangedBetweenCheckAndRead(); }},
      {"name exchanged with a fifo",
       [&] {
         return NameExchangedWith("fifo", [](const fs::path& p) { mkfifo(p.c_str(), 0666); });
       }},
      {"name exchanged with a folder",
       [&] {
         return NameExchangedWith("folder", [](const fs::path& p) { mkdir(p.c_str(), 0777); });
       }},
      {"name exchanged with a device",
       [&] {
         return NameExchangedWith(
             "device", [](const fs::path& p) { mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); });
       }},
      {"hard link to root's file", [&] { return HardLinkToRootsFile(); }},
      {"hundreds of large attributes", [&] { return ManyLargeAttributes(); }},
      {"new file under a default access list", [&] { return NewFileUnderADefaultAcl(); }},
      {"another user's file named as a temporary", [&] { return OthersFileNamedAsATemporary(); }},
      {"file held by flock", [&] { return FileLockedByAnotherProgram("flock"); }},
      {"file held by a POSIX record lock", [&] { return FileLockedByAnotherProgram("posix"); }},
      {"file held by an open file description lock",
       [&] { return FileLockedByAnotherProgram("ofd"); }},
  };
  int row_number = 0;
  for (const Row& row : rows) {
    // The access list row on the build's disk, whose file system has access lists for sure.
    NewRow("row" + std::to_string(row_number++),
           std::string_view(row.attack).find("access list") == std::string_view::npos);
    const std::string found = row.run();
    std::printf("shared-folder attack drill, %s: %s\n", row.attack,
                found.empty() ? "held" : found.c_str());
    EXPECT_EQ(found, "") << row.attack;
  }
}

// The change run names a system file another program holds locked, as on Windows when the
// business application holds it.
TEST_F(SharedFolderAttackDrill, ChangeRunNamesAFileAnotherProgramHoldsLocked) {
  const fs::path app = dir_.path() / "app";
  Folder(app / "system", 0755, 0);
  File(app / "system" / "sysdat.ini", kOwn, 0644, 0);
  const LockHolder holder(app / "system" / "sysdat.ini", "flock");
  ASSERT_TRUE(holder.held());
  const ChangeRunResult run = RunChange(app);
  ASSERT_TRUE(run.loaded);
  // Windows' ERROR_SHARING_VIOLATION (32), as a file held open without sharing gives there.
  EXPECT_EQ(run.boxes, std::vector<std::u16string>{ErrorBoxText(
                           kErrPathFileAccess, texts::WriteRefusedDescription(
                                                   u"sysdat.ini", platform::SystemErrorText(32)))});
  EXPECT_EQ(ReadFileBytes(app / "system" / "sysdat.ini"), kOwn);
}

// Where /proc is not mounted a shared folder's file is opened again by name, without blocking, and
// checked from its descriptor (the weaker case the contract names): reads and writes still work,
// and a fifo there is still refused. Run in a child with its own mounts and an empty /proc.
TEST_F(SharedFolderAttackDrill, SharedFolderWorksWithoutProc) {
  NewRow("noproc");
  const fs::path file = shared_ / "sysdat.ini", fifo = shared_ / "fifo.ini";
  File(file, kOwn, 0644, attacker_);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      _exit(77);
    }
    if (access("/proc/self/fd", F_OK) == 0) _exit(78);
    const bool wrote = Write(file, "1.10") == 1;
    const bool read = Read(file) == "1.10";
    const bool fifo_refused = Write(fifo) == 0 && Read(fifo) == "default";
    _exit(wrote && read && fifo_refused ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make a mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "78: /proc still there; 1: a read or write failed";
  EXPECT_EQ(ReadTaxKeys(file).excise, "1.10");
}

// Why a write gave 0, one case a row (WriteReport::error, which the change run's box is chosen
// by).
TEST_F(SharedFolderAttackDrill, RefusedWriteSaysWhy) {
  NewRow("why");
  const fs::path big = shared_ / "big.ini", fifo = shared_ / "fifo.ini";
  File(big, kOwn, 0644, 0);
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(posix::kMaxFileSize + 1)), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  File(shared_ / "readonly.ini", kOwn, 0444, 0);
  Link(victim_, shared_ / "theirs.ini", attacker_);
  Folder(shared_ / "real", 0755, attacker_);
  Link(shared_ / "real", shared_ / "linked", attacker_);
  File(shared_ / "real" / "sysdat.ini", kOwn, 0644, attacker_);
  ASSERT_EQ(link(victim_.c_str(), (shared_ / "hard.ini").c_str()), 0);
  Folder(row_ / "roots", 0755, 0);
  File(row_ / "roots" / "locked.ini", kOwn, 0644, 0);
  const LockHolder holder(row_ / "roots" / "locked.ini", "ofd");
  ASSERT_TRUE(holder.held());
  struct Case {
    fs::path file;
    int error;
  };
  const Case cases[] = {
      {shared_ / "none" / "a.ini", ENOENT},         {shared_ / "theirs.ini", EPERM},
      {shared_ / "linked" / "sysdat.ini", EPERM},   {shared_ / "hard.ini", EPERM},
      {shared_ / "readonly.ini", EACCES},           {big, EFBIG},
      {row_ / "roots" / "locked.ini", EWOULDBLOCK}, {fifo, EINVAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write(c.file), 0) << c.file;
    EXPECT_EQ(posix::LastWriteReport().error, c.error)
        << c.file << ": " << std::strerror(posix::LastWriteReport().error);
  }
  EXPECT_EQ(VictimChange(victim_), "");
}

}  // namespace
}  // namespace morvale::drills
