// The program the crash-state drill records under strace: it makes its fixtures durably (written,
// flushed, folder flushed), then makes one real write through the engine, or one change run of the
// program with the real POSIX platform and scripted boxes. Usage: drills_crash_subject MODE FOLDER,
// MODE one of "replace" (a 1 KB system file), "in-place" (a 6 KB file with a second hard link,
// grown by one byte near its start) and "change-run" (two 1 KB system files). It first writes
// "@root FOLDER" to stderr, which tells the drill which paths are its own. Exit status 0 when every
// write returned 1 (the run: showed its success box).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "platform/profile_functions.h"

namespace {

namespace fs = std::filesystem;
using morvale::drills::SystemFileText;

void Flush(const fs::path& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Writes a fixture so that it is on disk before the recorded write starts.
void Durable(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(2);
  }
  fsync(fd);
  close(fd);
  Flush(path.parent_path(), O_RDONLY | O_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string mode = argv[1];
  const fs::path root = argv[2];
  const std::string marker = "@root " + root.string() + "\n";
  if (write(2, marker.data(), marker.size()) < 0) return 3;
  const morvale::drills::TaxKeys old_keys{"1.08", "1.05"};
  const fs::path file = root / "system" / "sysdat.ini";
  if (mode == "replace") {
    Durable(file, SystemFileText(1024, old_keys));
    return morvale::platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.10",
                                                         file.c_str()) == 1
               ? 0
               : 1;
  }
  if (mode == "in-place") {
    Durable(file, SystemFileText(6000, old_keys));
    fs::create_hard_link(file, root / "system" / "link.ini");
    Flush(file.parent_path(), O_RDONLY | O_DIRECTORY);
    return morvale::platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.100",
                                                         file.c_str()) == 1
               ? 0
               : 1;
  }
  if (mode == "change-run") {
    Durable(root / "system" / "a_sysdat.ini", SystemFileText(1024, old_keys));
    Durable(root / "system" / "b_sysdat.ini", SystemFileText(1000, old_keys));
    const morvale::drills::ChangeRunResult run = morvale::drills::RunChange(root);
    const bool done =
        run.loaded && run.boxes.size() == 1 && run.boxes[0] == morvale::texts::kSuccessPrompt;
    return done ? 0 : 1;
  }
  return 64;
}
