// The concurrency drill: two processes write one system file through the engine at the same time,
// each 1,000 writes of its own keys. The engine serialises writers of a folder, so afterwards
// every key holds the value last written to it; a key missing or holding another value is an
// update that a later write of the other process undid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// Forks a writer that waits for a byte on `go`, then makes its writes; its exit status is the
// number of writes that returned 0 (at most 255).
pid_t StartWriter(const fs::path& file, char writer, int go) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  char byte;
  if (read(go, &byte, 1) != 1) _exit(255);
  int refused = 0;
  for (int n = 0; n < kWritesPerProcess; ++n) {
    const std::string key = KeyOf(writer, n), value = ValueOf(writer, n);
    if (platform::WritePrivateProfileStringA("Unit", key.c_str(), value.c_str(), file.c_str()) ==
        0) {
      ++refused;
    }
  }
  _exit(refused > 255 ? 255 : refused);
}

TEST(ConcurrencyDrill, TwoWritingProcessesLoseNoUpdate) {
  TempDir dir;
  const fs::path file = dir.Write("system/sysdat.ini", SystemFileText(1024, {"1.08", "1.05"}));
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t a = StartWriter(file, 'A', go[0]);
  const pid_t b = StartWriter(file, 'B', go[0]);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[0]);
  close(go[1]);
  int refused = 0;
  for (const pid_t pid : {a, b}) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "writer " << pid << " status " << status;
    refused += WEXITSTATUS(status);
  }
  int lost = 0;
  for (const char writer : {'A', 'B'}) {
    for (int n = 0; n < kWritesPerProcess; ++n) {
      char buffer[32];
      platform::GetPrivateProfileStringA("Unit", KeyOf(writer, n).c_str(), "", buffer,
                                         sizeof(buffer), file.c_str());
      if (buffer != ValueOf(writer, n)) ++lost;
    }
  }
  EXPECT_EQ(ReadTaxKeys(file), (TaxKeys{"1.08", "1.05"})) << "the other keys were kept";
  std::printf("concurrency drill: 2 processes x %d writes, %d refused, %d lost updates\n",
              kWritesPerProcess, refused, lost);
  ::testing::Test::RecordProperty("lost_updates", lost);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace morvale::drills
