// The shared-folder drill: an installation folder that a second, unprivileged user may write, and
// hostile files in it, against a writer that is root or another user (forked children that drop to
// unused numeric ids; no account is made). Each attack must give 0 or the default, with nothing
// written outside what the writer owns and nothing of another file leaked into the folder:
//  - another user's symbolic link, to a root-only file or into a root-only folder;
//  - that user swapping the name, for some hundred rounds, between a file of theirs and such a
//    link while root writes it;
//  - a device or fifo named by a link: never opened, not even to be refused;
//  - sparse files of 1 TB and 1 GB: refused from their size, with no memory or disk spent;
//  - the change run on such files: the error box names the file.
// Needs root; otherwise skipped.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "drills/shared_folder_setup.h"
#include "platform/posix/ini_file_ops.h"
#include "platform/profile_functions.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/temp_dir.h"
#include "testing/unused_id.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UnusedId;
using testing::WriteFileBytes;

// Runs `body` in a forked child that has dropped to `id` (user and group, no other group) when
// `id` is not 0; returns what the body returned (its exit code), or -1 when it died.
int InChild(uid_t id, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (id != 0 && (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A link at `at` to `to`, owned by `owner` as if that user had made it.
void Link(const fs::path& to, const fs::path& at, uid_t owner) {
  fs::create_symlink(to, at);
  ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

int32_t Write(const fs::path& file, const char* value = "1.10") {
  return platform::WritePrivateProfileStringA("Unit", "ExciseTax", value, file.c_str());
}

std::string Read(const fs::path& file) {
  char buffer[64] = {};
  platform::GetPrivateProfileStringA("Unit", "ExciseTax", "default", buffer, sizeof(buffer),
                                     file.c_str());
  return buffer;
}

// The bytes of the file `path` names itself: a link (even one swapped in meanwhile) gives "".
std::string BytesNotFollowing(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// The files in `folder` whose own bytes hold `marker`.
std::vector<std::string> FilesHolding(const fs::path& folder, std::string_view marker) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (BytesNotFollowing(entry.path()).find(marker) != std::string::npos) {
      found.push_back(entry.path().filename().string());
    }
  }
  return found;
}

class SharedFolderDrill : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make the fixtures and drop to other ids";
    attacker_ = UnusedId(62000);
    writer_ = UnusedId(attacker_ + 1);
    chmod(dir_.path().c_str(), 0755);
    Folder(secret_, 0700, 0);
    victim_ = File(secret_ / "victim.ini", kSecret, 0600, 0);
    Folder(shared_, 0777, attacker_);
  }

  // The victim file is as it was: bytes, mode and owner.
  void ExpectVictimIntact(const std::string& label) {
    EXPECT_EQ(ReadFileBytes(victim_), kSecret) << label;
    struct stat st = {};
    ASSERT_EQ(stat(victim_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, victim_mode_) << label;
    EXPECT_EQ(st.st_uid, 0u) << label;
  }

  TempDir dir_;
  fs::path secret_ = dir_.path() / "secret";
  fs::path shared_ = dir_.path() / "shared";
  fs::path victim_;
  mode_t victim_mode_ = 0600;
  uid_t attacker_ = 0;
  uid_t writer_ = 0;
};

TEST_F(SharedFolderDrill, AnotherUsersLinkIsNotFollowed) {
  Link(victim_, shared_ / "sysdat.ini", attacker_);
  Link(secret_ / "created.ini", shared_ / "dangling.ini", attacker_);
  // As root: the write gives 0 and the read the default, through either link.
  EXPECT_EQ(Write(shared_ / "sysdat.ini"), 0);
  EXPECT_EQ(Read(shared_ / "sysdat.ini"), "default");
  EXPECT_EQ(
      platform::GetPrivateProfileIntA("Unit", "ExciseTax", 7, (shared_ / "sysdat.ini").c_str()),
      7u);
  EXPECT_EQ(Write(shared_ / "dangling.ini"), 0);
  ExpectVictimIntact("root through another user's link");
  EXPECT_FALSE(fs::exists(fs::symlink_status(secret_ / "created.ini")));
  EXPECT_TRUE(fs::is_symlink(shared_ / "sysdat.ini"));
  // As a third user, on a file of that user's: refused the same way.
  Folder(dir_.path() / "writer", 0755, writer_);
  const fs::path writers = File(dir_.path() / "writer/own.ini", kOwn, 0644, writer_);
  Link(writers, shared_ / "to_writers.ini", attacker_);
  EXPECT_EQ(InChild(writer_, [&] { return Write(shared_ / "to_writers.ini"); }), 0);
  EXPECT_EQ(ReadFileBytes(writers), kOwn);

  // Links of the writer's own or root's are followed as ever.
  Link(writers, shared_ / "writers_link.ini", writer_);
  EXPECT_EQ(InChild(writer_, [&] { return Write(shared_ / "writers_link.ini"); }), 1);
  EXPECT_EQ(ReadTaxKeys(writers).excise, "1.10");
  const fs::path roots = File(secret_ / "roots.ini", kOwn, 0600, 0);
  Link(roots, shared_ / "roots_link.ini", 0);
  EXPECT_EQ(Write(shared_ / "roots_link.ini"), 1);
  EXPECT_EQ(ReadTaxKeys(roots).excise, "1.10");
  EXPECT_TRUE(fs::is_symlink(shared_ / "roots_link.ini"));
}

TEST_F(SharedFolderDrill, ChangeRunNamesTheFileBehindAnotherUsersLink) {
  const fs::path app = dir_.path() / "app";
  Folder(app / "system", 0777, attacker_);
  Link(victim_, app / "system" / "sysdat.ini", attacker_);
  const ChangeRunResult run = RunChange(app);
  ASSERT_TRUE(run.loaded);
  // Windows refuses what it may not follow as a denied access.
  EXPECT_EQ(run.boxes, std::vector<std::u16string>{ErrorBoxText(
                           kErrPathFileAccess, texts::WriteRefusedDescription(
                                                   u"sysdat.ini", u"アクセスが拒否されました。"))});
  ExpectVictimIntact("change run");
}

// The attacker swaps the name between a file of theirs (with an access list granting them read,
// where the file system has them) and their link to root's file, as fast as it can, while root
// writes the name a few hundred times. No write may reach root's file, and no file in the shared
// folder may ever hold its bytes.
TEST_F(SharedFolderDrill, NameSwappedUnderAWriteLeaksNothing) {
  constexpr int kRounds = 400;
  const fs::path name = shared_ / "sysdat.ini";
  victim_mode_ = 0640;  // readable through an access list that grants the attacker
  chmod(victim_.c_str(), victim_mode_);
  File(name, kOwn, 0644, attacker_);
  int ready[2], leaked[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe2(leaked, O_NONBLOCK), 0);
  const pid_t swapper = fork();
  if (swapper == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setgroups(0, nullptr) != 0 || setgid(attacker_) != 0 || setuid(attacker_) != 0) _exit(90);
    const std::string link = (shared_ / ".link").string();
    const std::string own = (shared_ / ".own").string();
    (void)!write(ready[1], "R", 1);
    // Before each swap the attacker looks at what the name holds: root's bytes they can read, or
    // a file of root's (the victim's owner: none of the attacker's own files is root's, and a
    // write keeps a file's owner), is a copy of root's file in their folder, reported through the
    // pipe.
    const auto look = [&] {
      struct stat st = {};
      if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0) {
        (void)!write(leaked[1], "C", 1);
      } else if (BytesNotFollowing(name).find("SECRET") != std::string::npos) {
        (void)!write(leaked[1], "L", 1);
      }
    };
    for (;;) {
      look();
      unlink(link.c_str());
      if (symlink(victim_.c_str(), link.c_str()) == 0) rename(link.c_str(), name.c_str());
      const int fd = open(own.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
      if (fd >= 0) {
        (void)!write(fd, kOwn.data(), kOwn.size());
        const uint32_t acl[] = {2,   0x01 | 6 << 16, ~0u, 0x02 | 4 << 16, attacker_, 0x04 | 4 << 16,
                                ~0u, 0x10 | 4 << 16, ~0u, 0x20,           ~0u};
        fsetxattr(fd, "system.posix_acl_access", acl, sizeof(acl), 0);
        close(fd);
        look();
        rename(own.c_str(), name.c_str());
      }
    }
  }
  close(ready[1]);
  close(leaked[1]);
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  int written = 0, refused = 0, leaks = 0, victim_writes = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string value = "1." + std::to_string(round);
    if (Write(name, value.c_str()) == 1) {
      ++written;
    } else {
      ++refused;
    }
    const auto holding = FilesHolding(shared_, "SECRET");
    if (!holding.empty()) {
      ++leaks;
      ADD_FAILURE() << "round " << round << ": " << holding.front() << " holds root's bytes";
    }
    if (ReadFileBytes(victim_) != kSecret) {
      ++victim_writes;
      ADD_FAILURE() << "round " << round << ": root's file was written";
      WriteFileBytes(victim_, kSecret);  // and on, to see whether bytes leak as well
    }
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  int read_by_attacker = 0;
  for (char c; read(leaked[0], &c, 1) == 1;) ++read_by_attacker;
  close(leaked[0]);
  leaks += read_by_attacker;
  ExpectVictimIntact("after the swaps");
  std::printf(
      "shared-folder drill, swapped name: %d rounds, %d written, %d refused, root's bytes seen "
      "in the folder %d times (%d by the attacker), root's file written %d times\n",
      kRounds, written, refused, leaks, read_by_attacker, victim_writes);
  EXPECT_EQ(leaks, 0);
  EXPECT_EQ(victim_writes, 0);
}

// A device (and a fifo) named by root's own link, and by its own name: the reads give the
// default and the writes 0, and neither is ever opened (an open of some devices has effects of
// its own), which inotify would see.
TEST_F(SharedFolderDrill, DeviceOrFifoIsNeverOpened) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  const fs::path device = outside / "null";
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const fs::path fifo = outside / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const fs::path& special : {device, fifo}) {
    const fs::path link = shared_ / (special.filename().string() + ".ini");
    Link(special, link, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, special.c_str(), IN_OPEN), 0);
    for (const fs::path& path : {link, special}) {
      EXPECT_EQ(Read(path), "default") << path;
      EXPECT_EQ(Write(path), 0) << path;
      EXPECT_EQ(InChild(writer_, [&] { return Write(path); }), 0) << path;
    }
    char events[4096];
    const ssize_t n = read(watch, events, sizeof(events));
    EXPECT_TRUE(n < 0 && errno == EAGAIN) << special << " was opened (" << n << " bytes of events)";
    close(watch);
  }
}

// What one call cost in a child: its result and the peak memory of the child, in MiB.
struct Cost {
  int result = -1;  // -1: an exception left the function
  long peak_mib = 0;
};

Cost CostOf(const std::function<int()>& call) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Cost cost;
    try {
      cost.result = call();
    } catch (...) {
      cost.result = -1;
    }
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    cost.peak_mib = usage.ru_maxrss / 1024;
    _exit(write(fds[1], &cost, sizeof(cost)) == sizeof(cost) ? 0 : 1);
  }
  close(fds[1]);
  Cost cost;
  if (read(fds[0], &cost, sizeof(cost)) != sizeof(cost)) cost = {-2, 0};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return cost;
}

// Sparse files far beyond any system file: refused from their size before any allocation, the
// reads the default and the writes 0, with no memory spent and no disk taken.
TEST_F(SharedFolderDrill, HugeSparseFileIsRefusedWithoutMemoryOrDisk) {
  constexpr long kPeakMiB = 64;
  for (const off_t size : {off_t{1} << 40, off_t{1} << 30}) {
    const std::string label = std::to_string(size >> 30) + " GiB";
    const fs::path file = File(shared_ / "huge.ini", kOwn, 0644, 0);
    ASSERT_EQ(truncate(file.c_str(), size), 0) << label;
    struct stat before = {};
    stat(file.c_str(), &before);
    const Cost read = CostOf([&] { return Read(file) == "default" ? 1 : 0; });
    EXPECT_EQ(read.result, 1) << label << ": the read did not give the default";
    EXPECT_LT(read.peak_mib, kPeakMiB) << label << ": the read took memory";
    const Cost written = CostOf([&] { return Write(file); });
    EXPECT_EQ(written.result, 0) << label << ": the write did not give 0";
    EXPECT_LT(written.peak_mib, kPeakMiB) << label << ": the write took memory";
    struct stat after = {};
    stat(file.c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size) << label;
    EXPECT_EQ(after.st_blocks, before.st_blocks) << label << ": the write took disk";
    EXPECT_EQ(after.st_ino, before.st_ino) << label;
    std::printf("shared-folder drill, %s sparse file: read peak %ld MiB, write peak %ld MiB\n",
                label.c_str(), read.peak_mib, written.peak_mib);
    fs::remove(file);
  }

  // The change run names such a file in its error box: one just over what the engine reads, which
  // the volume has room to rewrite (a file the volume could not hold twice is refused before
  // that, as a full disk).
  const fs::path app = dir_.path() / "app";
  Folder(app / "system", 0755, 0);
  const fs::path system_file = File(app / "system" / "sysdat.ini", kOwn, 0644, 0);
  ASSERT_EQ(truncate(system_file.c_str(), static_cast<off_t>(posix::kMaxFileSize + 1)), 0);
  const ChangeRunResult run = RunChange(app);
  ASSERT_TRUE(run.loaded);
  EXPECT_EQ(run.boxes, std::vector<std::u16string>{ErrorBoxText(
                           kErrPathFileAccess,
                           std::u16string(texts::kWriteRefusedDescription) + u"sysdat.ini")});
}

}  // namespace
}  // namespace morvale::drills
