// The full-disk drill: a real, small file system (a tmpfs mounted for the test) on which the new
// content of a system file does not fit. The write must return 0, leave the file byte-identical,
// leave no temporary file and give back all the space it took. Needs root and a kernel that lets
// the test mount; otherwise the drill is skipped and says why. The mount is made in a mount
// namespace of this process where the kernel allows it, so that it goes with the process whatever
// happens, and it is unmounted at the end on every path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"
#include "runtime/runtime_error.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A file system that `mount_it` mounts on `folder` (it returns why it could not, or ""), unmounted
// with `unmount_flags` at the end of the object's life.
class ScopedMount {
 public:
  ScopedMount(const fs::path& folder, int unmount_flags,
              const std::function<std::string()>& mount_it)
      : folder_(folder), unmount_flags_(unmount_flags) {
    fs::create_directories(folder_);
    error_ = mount_it();
  }
  ~ScopedMount() {
    if (error_.empty()) umount2(folder_.c_str(), unmount_flags_);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  // Empty when mounted.
  const std::string& error() const { return error_; }

 private:
  fs::path folder_;
  int unmount_flags_;
  std::string error_;
};

// A tmpfs mounted on `folder` for the life of the object.
class ScopedTmpfs : public ScopedMount {
 public:
  ScopedTmpfs(const fs::path& folder, const std::string& options)
      : ScopedMount(folder, MNT_DETACH, [&]() -> std::string {
          if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            return "";
          }
          return std::string("mount -t tmpfs: ") + std::strerror(errno);
        }) {}
};

// Why the drill cannot run here, or "" when it can; enters a private mount namespace if it may.
std::string PrepareMounts() {
  if (geteuid() != 0) return "not running as root, so no file system can be mounted";
  if (unshare(CLONE_NEWNS) == 0) mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  return "";
}

// Fills the file system of `folder` until no block is free, then gives back `leave` bytes.
void FillLeaving(const fs::path& folder, off_t leave) {
  const fs::path filler = folder / "filler.bin";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string chunk(size_t{64} * 1024, 'f');
  off_t written = 0;
  for (;;) {
    const ssize_t n = write(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    written += n;
  }
  ASSERT_EQ(ftruncate(fd, written > leave ? written - leave : 0), 0);
  close(fd);
}

uint64_t FreeBlocks(const fs::path& folder) {
  struct statvfs st = {};
  statvfs(folder.c_str(), &st);
  return st.f_bfree;
}

constexpr size_t kKiB = 1024;

struct Case {
  const char* name;
  const char* options;    // of the tmpfs
  size_t file_size;       // 0: the file does not exist yet
  off_t free_bytes;       // left once the disk has been filled; -1: do not fill
  bool fits;              // the control case: the write fits and must succeed
  bool in_place = false;  // a second hard link makes the write go in place
  size_t grown = 0;       // 0: ExciseTax becomes 1.10; else a value of this many bytes
};

TEST(FullDiskDrill, WriteThatDoesNotFitLeavesTheFileAndNothingElse) {
  const std::string reason = PrepareMounts();
  if (!reason.empty()) {
    std::printf("full-disk drill skipped: %s\n", reason.c_str());
    GTEST_SKIP() << reason;
  }
  const Case cases[] = {
      {"no byte free", "size=512k", 64 * kKiB, 0, false},
      {"one page free", "size=512k", 64 * kKiB, 4096, false},
      {"half the file free", "size=512k", 64 * kKiB, 32 * kKiB, false},
      {"1 MB file, 512 KB free", "size=4m", kKiB * kKiB, 512 * kKiB, false},
      {"new file, no byte free", "size=256k", 0, 0, false},
      {"no inode free", "size=1m,nr_inodes=3", 64 * kKiB, -1, false},
      {"room enough", "size=512k", 64 * kKiB, 128 * kKiB, true},
      // In place the room for growth is made first: a full disk shows before any byte changes.
      {"in place, growing by 5 KB, no byte free", "size=512k", 64 * kKiB, 0, false, true, 5000},
      {"in place, growing by 16 KB, one page free", "size=512k", 64 * kKiB, 4096, false, true,
       16384},
      {"in place, same length, no byte free", "size=512k", 64 * kKiB, 0, true, true},
  };
  int refused = 0;
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path disk = dir.path() / "disk";
    ScopedTmpfs tmpfs(disk, std::string(c.options) + ",mode=0700");
    if (!tmpfs.error().empty()) {
      std::printf("full-disk drill skipped: %s\n", tmpfs.error().c_str());
      GTEST_SKIP() << tmpfs.error();
    }
    const fs::path system = disk / "system";
    fs::create_directory(system);
    const fs::path file = system / "sysdat.ini";
    const std::string original = SystemFileText(c.file_size, {"1.08", "1.05"});
    if (c.file_size > 0) WriteFileBytes(file, original);
    if (c.in_place) fs::create_hard_link(file, system / "link.ini");
    if (c.free_bytes >= 0) FillLeaving(disk, c.free_bytes);
    const auto listing = Listing(system);
    const uint64_t free_before = FreeBlocks(disk);

    const std::string value = c.grown == 0 ? "1.10" : std::string(c.grown, '9');
    const int32_t result =
        platform::WritePrivateProfileStringA("Unit", "ExciseTax", value.c_str(), file.c_str());
    EXPECT_EQ(result, c.fits ? 1 : 0) << c.name;
    EXPECT_EQ(posix::LastWriteReport().path,
              c.in_place ? posix::WritePath::kInPlace : posix::WritePath::kReplace)
        << c.name;
    if (c.fits) {
      EXPECT_EQ(ReadTaxKeys(file), (TaxKeys{value, "1.05"})) << c.name;
    } else if (c.file_size > 0) {
      EXPECT_TRUE(ReadFileBytes(file) == original) << c.name << ": the file changed";
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.name;
    }
    EXPECT_EQ(Listing(system), listing) << c.name << ": something was left behind";
    if (!c.fits) {
      EXPECT_EQ(FreeBlocks(disk), free_before) << c.name << ": space still taken";
    }
    if (result == 0) ++refused;
  }
  std::printf("full-disk drill: %zu writes, %d did not fit and were refused with the file intact\n",
              std::size(cases), refused);
  ::testing::Test::RecordProperty("refused_writes", refused);
}

// The change run on a small tmpfs: with less room than a rewrite of the file needs (its size, what
// the change adds and the margin), the run stops at that file with error 61 naming it, and the file
// keeps every byte; with room enough (the control) it succeeds.
TEST(FullDiskDrill, ChangeRunWithoutRoomStopsWithDiskFullBeforeTheFileChanges) {
  const std::string reason = PrepareMounts();
  if (!reason.empty()) {
    std::printf("full-disk drill skipped: %s\n", reason.c_str());
    GTEST_SKIP() << reason;
  }
  const struct {
    const char* name;
    off_t free_bytes;  // -1: do not fill
    bool fits;
  } cases[] = {
      {"full", 0, false},
      {"room for the write, not the margin", 32 * kKiB, false},
      {"room enough", -1, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path disk = dir.path() / "disk";
    ScopedTmpfs tmpfs(disk, "size=256k,mode=0700");
    if (!tmpfs.error().empty()) {
      std::printf("full-disk drill skipped: %s\n", tmpfs.error().c_str());
      GTEST_SKIP() << tmpfs.error();
    }
    fs::create_directory(disk / "system");
    const fs::path file = disk / "system" / "sysdat.ini";
    const std::string original = SystemFileText(8 * kKiB, {"1.08", "1.05"});
    WriteFileBytes(file, original);
    if (c.free_bytes >= 0) FillLeaving(disk, c.free_bytes);

    const ChangeRunResult run = RunChange(disk);
    ASSERT_TRUE(run.loaded) << c.name;
    ASSERT_EQ(run.boxes.size(), 1u) << c.name;
    if (c.fits) {
      EXPECT_EQ(run.boxes[0], texts::kSuccessPrompt) << c.name;
      EXPECT_EQ(ReadTaxKeys(file), (TaxKeys{"1.10", "1.08"})) << c.name;
    } else {
      EXPECT_EQ(run.boxes[0], ErrorBoxText(kErrDiskFull, std::u16string(texts::kNoRoomDescription) +
                                                             u"sysdat.ini"))
          << c.name;
      EXPECT_TRUE(ReadFileBytes(file) == original) << c.name << ": the file changed";
    }
  }
}

// An ext4 image, made with `reserved_percent` of its blocks kept back, loop-mounted on `folder` for
// the life of the object (in the drill's mount namespace).
class ScopedExt4 : public ScopedMount {
 public:
  // The loop device goes with the last unmount (mount -o loop sets it to clear itself).
  ScopedExt4(const fs::path& image, const fs::path& folder, int reserved_percent)
      : ScopedMount(folder, 0, [&]() -> std::string {
          const std::string make = "mkfs.ext4 -q -F -b 4096 -m " +
                                   std::to_string(reserved_percent) + " '" + image.string() +
                                   "' 8M >/dev/null 2>&1";
          if (std::system(make.c_str()) != 0) return "mkfs.ext4 failed or is not installed";
          const std::string attach =
              "mount -o loop '" + image.string() + "' '" + folder.string() + "' 2>&1";
          if (std::system(attach.c_str()) != 0) return "the ext4 image could not be loop-mounted";
          return "";
        }) {}
};

// Fills the file system of `folder` until statvfs reports no block available to unprivileged
// writers (f_bavail 0), writing no further: the reserve is left free.
void FillAvailable(const fs::path& folder) {
  const fs::path filler = folder / "filler.bin";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  for (int i = 0; i < 100000; ++i) {
    struct statvfs st = {};
    ASSERT_EQ(fstatvfs(fd, &st), 0);
    if (st.f_bavail == 0) break;
    ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  }
  close(fd);
}

// The change run as root on an ext4 volume whose only free blocks are its reserve: root sees free
// blocks, none available. The room check counts only the available ones, so the run stops at the
// file with error 61 naming it and the file keeps every byte, rather than starting a write that
// depends on the reserve. With room available (the control) the run succeeds.
TEST(FullDiskDrill, ChangeRunOnAVolumeFreeOnlyInItsReserveStopsWithDiskFull) {
  const std::string reason = PrepareMounts();
  if (!reason.empty()) {
    std::printf("full-disk drill skipped: %s\n", reason.c_str());
    GTEST_SKIP() << reason;
  }
  const struct {
    const char* name;
    bool fill;
  } cases[] = {{"free only in the reserve", true}, {"room available", false}};
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path disk = dir.path() / "disk";
    ScopedExt4 ext4(dir.path() / "ext4.img", disk, 25);
    if (!ext4.error().empty()) {
      std::printf("full-disk drill skipped: %s\n", ext4.error().c_str());
      GTEST_SKIP() << ext4.error();
    }
    fs::create_directory(disk / "system");
    const fs::path file = disk / "system" / "sysdat.ini";
    const std::string original = SystemFileText(8 * kKiB, {"1.08", "1.05"});
    WriteFileBytes(file, original);
    if (c.fill) FillAvailable(disk);
    struct statvfs st = {};
    ASSERT_EQ(statvfs(disk.c_str(), &st), 0);
    std::printf("full-disk drill, ext4 %s: %llu blocks free, %llu available\n", c.name,
                static_cast<unsigned long long>(st.f_bfree),
                static_cast<unsigned long long>(st.f_bavail));
    if (c.fill) {
      ASSERT_EQ(st.f_bavail, 0u) << "the volume was not filled";
      ASSERT_GT(st.f_bfree, 100u) << "no reserve is left free: the case is not the one meant";
    }

    const ChangeRunResult run = RunChange(disk);
    ASSERT_TRUE(run.loaded) << c.name;
    ASSERT_EQ(run.boxes.size(), 1u) << c.name;
    if (c.fill) {
      EXPECT_EQ(run.boxes[0], ErrorBoxText(kErrDiskFull, std::u16string(texts::kNoRoomDescription) +
                                                             u"sysdat.ini"))
          << c.name;
      EXPECT_TRUE(ReadFileBytes(file) == original) << c.name << ": the file changed";
    } else {
      EXPECT_EQ(run.boxes[0], texts::kSuccessPrompt) << c.name;
      EXPECT_EQ(ReadTaxKeys(file), (TaxKeys{"1.10", "1.08"})) << c.name;
    }
  }
}

}  // namespace
}  // namespace morvale::drills
