// The child of the kill drill: rewrites one system file through the engine again and again until
// it is killed. Usage: drills_kill_child FILE FIRST_WRITE PROGRESS_FD. It writes 'R' to PROGRESS_FD
// when it starts writing, then one byte after each write that returned success. It stops by
// itself after a bounded number of writes, on a refused write (exit 2) and when the parent is gone.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "drills/kill_model.h"
#include "platform/profile_functions.h"

int main(int argc, char** argv) {
  if (argc != 4) return 64;
  const char* file = argv[1];
  const uint64_t first = std::strtoull(argv[2], nullptr, 10);
  const int progress = std::atoi(argv[3]);
  constexpr uint64_t kMaxWrites = 100000;

  if (write(progress, "R", 1) != 1) return 3;
  for (uint64_t n = first; n < first + kMaxWrites; ++n) {
    const morvale::drills::KillWrite w = morvale::drills::NthKillWrite(n);
    if (morvale::platform::WritePrivateProfileStringA("Unit", w.key, w.value, file) == 0) return 2;
    if (write(progress, "w", 1) != 1) return 3;
  }
  return 0;
}
