// The concurrency drill: two processes write one system file through the engine at the same time,
// each 1,000 writes of its own keys. The engine serialises writers of a folder, so afterwards
// every key holds the value last written to it; a key missing or holding another value is an
// update that a later write of the other process undid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "drills/drill_files.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr int kWritesPerProcess = 1000;

std::string KeyOf(char writer, int n) { return std::string(1, writer) + std::to_string(n); }
std::string ValueOf(char writer, int n) {
  return std::string(1, writer) + "-" + std::to_string(n * 7);
}

// Forks a writer that waits for a byte on `go`, then makes its writes; the number of each write
// that returned 0 goes to `refusals`.
pid_t StartWriter(const fs::path& file, char writer, int go, int refusals) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  char byte;
  if (read(go, &byte, 1) != 1) _exit(1);
  for (int n = 0; n < kWritesPerProcess; ++n) {
    const std::string key = KeyOf(writer, n), value = ValueOf(writer, n);
    if (platform::WritePrivateProfileStringA("Unit", key.c_str(), value.c_str(), file.c_str()) ==
            0 &&
        write(refusals, &n, sizeof(n)) != sizeof(n)) {
      _exit(1);
    }
  }
  _exit(0);
}

// The numbers a writer sent through `refusals` (its write end closed), as a set.
std::set<int> Refused(int refusals) {
  std::set<int> numbers;
  int n = 0;
  while (read(refusals, &n, sizeof(n)) == sizeof(n)) numbers.insert(n);
  close(refusals);
  return numbers;
}

// A write that gives 0 (it could not have the folder's writers' lock within its bounded wait, as
// when the other writer's flush takes seconds on a loaded disk) said so and changed nothing; an
// update lost is one that gave 1 and is not in the file afterwards.
TEST(ConcurrencyDrill, TwoWritingProcessesLoseNoUpdate) {
  TempDir dir;
  const fs::path file = dir.Write("system/sysdat.ini", SystemFileText(1024, {"1.08", "1.05"}));
  int go[2], refusals_a[2], refusals_b[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(refusals_a), 0);
  ASSERT_EQ(pipe(refusals_b), 0);
  const pid_t a = StartWriter(file, 'A', go[0], refusals_a[1]);
  const pid_t b = StartWriter(file, 'B', go[0], refusals_b[1]);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  close(refusals_a[1]);
  close(refusals_b[1]);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[0]);
  close(go[1]);
  // Read while the writers run, so that a full pipe never stops one.
  std::map<char, std::set<int>> refused;
  refused['A'] = Refused(refusals_a[0]);
  refused['B'] = Refused(refusals_b[0]);
  for (const pid_t pid : {a, b}) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "writer " << pid << " status " << status;
  }
  int lost = 0, changed_though_refused = 0;
  for (const char writer : {'A', 'B'}) {
    for (int n = 0; n < kWritesPerProcess; ++n) {
      char buffer[32];
      platform::GetPrivateProfileStringA("Unit", KeyOf(writer, n).c_str(), "", buffer,
                                         sizeof(buffer), file.c_str());
      const bool was_refused = refused[writer].count(n) != 0;
      if (was_refused && buffer[0] != '\0') ++changed_though_refused;
      if (!was_refused && buffer != ValueOf(writer, n)) ++lost;
    }
  }
  const size_t refusals = refused['A'].size() + refused['B'].size();
  EXPECT_EQ(ReadTaxKeys(file), (TaxKeys{"1.08", "1.05"})) << "the other keys were kept";
  std::printf("concurrency drill: 2 processes x %d writes, %zu refused, %d lost updates\n",
              kWritesPerProcess, refusals, lost);
  ::testing::Test::RecordProperty("lost_updates", lost);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(changed_though_refused, 0) << "a write that gave 0 changed the file";
  // Refusals are rare (a flush of seconds); most writes ran against each other.
  EXPECT_LT(refusals, static_cast<size_t>(kWritesPerProcess / 10));
}

}  // namespace
}  // namespace morvale::drills
