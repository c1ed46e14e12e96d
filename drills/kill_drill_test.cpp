// The kill drill: a child process rewrites one system file through the engine without pause and is
// killed with SIGKILL at random moments. After every kill the file must be, byte for byte, the
// state before the write in flight or the state after it, and read back through the engine; a
// temporary file left by the kill must carry the engine's own name, which the system-file pattern
// never matches and the start-up discovery never lists. Half the kills are made with stale
// temporary files of earlier crashes beside the file, which must neither disturb the write nor be
// listed, and the first write that completes after they were put there must have removed them
// (while it held the folder's writers' lock no other writer could be using one). The kill delays
// are drawn over several whole writes, folder flush included, from a seed taken from the clock
// (MORVALE_KILL_SEED repeats one) and printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "drills/drill_files.h"
#include "drills/kill_model.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr int kKillsPerSize = 300;

struct Figures {
  int kills = 0;
  int old_state = 0;  // the write in flight had not replaced the file
  int new_state = 0;  // it had, but the child was killed before it said so
  int damaged = 0;
  int leftovers = 0;      // temporary files a kill left behind
  int with_stale = 0;     // kills made with stale temporary files present
  int stale_removed = 0;  // of them, kills after a completed write found the stale files gone
  uint64_t writes = 0;
};

// A running child and the read end of its progress pipe.
struct Child {
  pid_t pid = -1;
  int progress = -1;
};

Child Spawn(const fs::path& file, uint64_t first) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string first_text = std::to_string(first);
    const std::string fd_text = std::to_string(fds[1]);
    execl(MORVALE_KILL_CHILD, MORVALE_KILL_CHILD, file.c_str(), first_text.c_str(), fd_text.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {};
  }
  return {pid, fds[0]};
}

// Reads from the pipe until `count` bytes came or it ended; returns the bytes read.
size_t ReadProgress(int fd, size_t count) {
  size_t got = 0;
  char buffer[4096];
  while (got < count) {
    const ssize_t n = read(fd, buffer, std::min(sizeof(buffer), count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

class KillDrill {
 public:
  KillDrill(const TempDir& dir, size_t size) : size_(size), app_(dir.path()) {
    file_ = dir.Write("system/sysdat.ini", SystemFileText(size_, KillStateAfter(0)));
  }

  // Starts a child, lets it write for `delay` (or until `writes` writes when delay is zero and
  // writes is not), kills it and checks the file. Returns false when the child did not run.
  bool KillOnce(std::chrono::microseconds delay, size_t writes = 0) {
    const Child child = Spawn(file_, state_);
    if (child.pid < 0) return false;
    char ready = 0;
    const bool started = read(child.progress, &ready, 1) == 1 && ready == 'R';
    size_t completed = 0;
    if (started && writes > 0) completed = ReadProgress(child.progress, writes);
    if (started && delay.count() > 0) std::this_thread::sleep_for(delay);
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    completed += ReadProgress(child.progress, SIZE_MAX);
    close(child.progress);
    if (!started) return false;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself, status " << status << ", size " << size_;
    Check(completed);
    return true;
  }

  const Figures& figures() const { return figures_; }

  // Puts two stale temporary files, as earlier crashes leave them, beside the file.
  void AddStaleTemporaries(std::mt19937& random) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 2; ++i) {
      std::string name = ".sysdat.ini.morvale-tmp-";
      for (int c = 0; c < 6; ++c) name += kChars[random() % (sizeof(kChars) - 1)];
      const std::string text = SystemFileText(size_, KillStateAfter(state_ + 1));
      WriteFileBytes(file_.parent_path() / name, text.substr(0, random() % (text.size() + 1)));
      stale_.insert(name);
    }
    ++figures_.with_stale;
  }

 private:
  void Check(size_t completed) {
    ++figures_.kills;
    figures_.writes += completed;
    const uint64_t before = state_ + completed;
    const std::string bytes = ReadFileBytes(file_);
    if (bytes == SystemFileText(size_, KillStateAfter(before))) {
      ++figures_.old_state;
      state_ = before;
    } else if (bytes == SystemFileText(size_, KillStateAfter(before + 1))) {
      ++figures_.new_state;
      state_ = before + 1;
    } else {
      ++figures_.damaged;
      ADD_FAILURE() << "damaged after write " << before << ": " << bytes.size() << " bytes, size "
                    << size_;
      // Go on from a whole file, so that one fault is not counted again at every kill.
      state_ = before;
      WriteFileBytes(file_, SystemFileText(size_, KillStateAfter(state_)));
      return;
    }
    EXPECT_EQ(ReadTaxKeys(file_), KillStateAfter(state_)) << "read back after write " << state_;
    if (!stale_.empty() && completed > 0) {
      const auto listing = Listing(file_.parent_path());
      const bool any_left = std::any_of(listing.begin(), listing.end(),
                                        [&](const std::string& n) { return stale_.count(n) != 0; });
      EXPECT_FALSE(any_left) << "a stale temporary file outlived write " << state_;
      if (!any_left) ++figures_.stale_removed;
    }
    CheckLeftovers();
  }

  void CheckLeftovers() {
    bool any = false;
    for (const auto& name : Listing(file_.parent_path())) {
      if (name == "sysdat.ini") continue;
      any = true;
      if (stale_.count(name) == 0) ++figures_.leftovers;
      EXPECT_TRUE(IsEngineTemporaryName(name, "sysdat.ini")) << name;
      EXPECT_FALSE(MatchesSystemFilePattern(name)) << name;
    }
    if (!any) return;
    EXPECT_EQ(DiscoveredSystemFiles(app_), std::vector<std::string>{"sysdat.ini"});
    for (const auto& name : Listing(file_.parent_path())) {
      if (name != "sysdat.ini") fs::remove(file_.parent_path() / name);
    }
    stale_.clear();
  }

  size_t size_;
  fs::path app_;
  fs::path file_;
  uint64_t state_ = 0;  // writes the file holds
  std::set<std::string> stale_;
  Figures figures_;
};

TEST(KillDrill, EveryKillLeavesTheOldOrTheNewFileWhole) {
  const size_t sizes[] = {1024, 1 << 20};
  const char* repeat = std::getenv("MORVALE_KILL_SEED");
  const uint64_t seed =
      repeat != nullptr
          ? std::strtoull(repeat, nullptr, 10)
          : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::printf("kill drill seed %llu (MORVALE_KILL_SEED=%llu repeats it)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
  for (const size_t size : sizes) {
    TempDir dir;
    KillDrill drill(dir, size);
    // How long one write takes here: the kills then fall anywhere in the first few writes.
    constexpr size_t kCalibrationWrites = 20;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(drill.KillOnce(std::chrono::microseconds(0), kCalibrationWrites)) << size;
    const auto per_write = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start) /
                           kCalibrationWrites;
    std::uniform_int_distribution<long> delay(0, 3 * per_write.count() + 1);
    for (int i = 0; i < kKillsPerSize; ++i) {
      if (i >= kKillsPerSize / 2) drill.AddStaleTemporaries(random);
      ASSERT_TRUE(drill.KillOnce(std::chrono::microseconds(delay(random)))) << size;
    }
    const Figures& f = drill.figures();
    std::printf(
        "kill drill, %zu-byte file: kills %d (%d with stale temporary files, removed by a write "
        "%d times), old %d, new %d, damaged %d, temporary files left %d, writes completed %llu, "
        "one write about %lld us\n",
        size, f.kills, f.with_stale, f.stale_removed, f.old_state, f.new_state, f.damaged,
        f.leftovers, static_cast<unsigned long long>(f.writes),
        static_cast<long long>(per_write.count()));
    const std::string tag = "size" + std::to_string(size);
    ::testing::Test::RecordProperty(tag + "_kills", f.kills);
    ::testing::Test::RecordProperty(tag + "_damaged", f.damaged);
    EXPECT_EQ(f.damaged, 0) << size;
  }
}

}  // namespace
}  // namespace morvale::drills
