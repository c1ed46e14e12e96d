// Discovery (fMain's load step, which lists the system folder and keeps the names that match the
// system-file pattern) against a bare listing of the same folder, both in the same iteration. The
// folder holds 100,000 empty files, 30,000 of them system files, made once per process in the
// scratch folder that the other benchmarks use.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "bench/bench_files.h"
#include "bench/bench_main.h"
#include "platform/posix/path_mapping.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/temp_dir.h"

namespace morvale::bench {
namespace {

constexpr int kFiles = 100000;
constexpr int kSystemFiles = 30000;
constexpr double kGoal = 1.5;

// The name of file `i`: every tenth name from 0, 3 and 6 of each ten is a system file in one of the
// spellings the pattern takes; the others miss it narrowly or by far.
std::string FileName(int i) {
  char name[64];
  const int kind = i % 10;
  const char* const kMatching[] = {"r%06d_sysdat.ini", "b_r%06d_SYSDAT01.INI",
                                   "t_r%06dsysdat7.ini"};
  const char* const kOthers[] = {"r%06d_sysdat.bak",   "r%06d_sysdat123.ini", "photo_%06d.jpg",
                                 "r%06d_sysdat.ini.1", "room%06d.dat",        "r%06d_sysdat１.ini",
                                 "readme%06d.txt"};
  if (kind % 3 == 0 && kind < 9) {
    std::snprintf(name, sizeof name, kMatching[kind / 3], i);
  } else {
    std::snprintf(name, sizeof name, kOthers[(i / 10) % 7], i);
  }
  return name;
}

// The installation folder: <dir>/app/system with the files, in a scattered creation order.
class Installation {
 public:
  Installation() {
    system_ = (dir_.path() / "app" / "system").string();
    std::filesystem::create_directories(system_);
    for (int n = 0; n < kFiles; ++n) {
      const int i = static_cast<int>((static_cast<long>(n) * 7919) % kFiles);  // 7919 is prime
      const std::string path = system_ + "/" + FileName(i);
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot create " + path);
      close(fd);
    }
  }

  std::u16string AppFolder() const { return FromNativePath((dir_.path() / "app").string()); }
  const std::string& system() const { return system_; }
  std::string FileSystem() const { return FileSystemType(dir_.path()); }

 private:
  testing::TempDir dir_;
  std::string system_;
};

// The least a discovery must do: list the folder to its end, leave folders out by the entry's type,
// and look at each name. Returns the number of files and adds up their names' lengths in *bytes.
size_t BareListing(const std::string& folder, size_t* bytes) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("opendir failed");
  size_t files = 0;
  *bytes = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR) continue;
    ++files;
    *bytes += std::strlen(entry->d_name);
  }
  closedir(dir);
  return files;
}

// The folder, made on first use and removed at exit: repetitions share it.
const Installation& TheInstallation() {
  static const Installation installation;
  return installation;
}

void BM_Discovery(benchmark::State& state) {
  const Installation& installation = TheInstallation();
  testing::FakeMessageBoxes boxes;
  testing::FakeWindow window;
  PlatformServices services{[] { return CreateFileSystem(); }, &boxes};
  const auto load = [&] {
    fMain form(services, window, installation.AppFolder());
    form.Form_Load();
    return form.strSystemFiles().size();
  };
  size_t name_bytes = 0;
  if (load() != kSystemFiles || BareListing(installation.system(), &name_bytes) != kFiles) {
    state.SkipWithError("the folder does not hold the files it should");
    return;
  }
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] { return Seconds([&] { benchmark::DoNotOptimize(load()); }); },
        [&] {
          return Seconds([&] {
            benchmark::DoNotOptimize(BareListing(installation.system(), &name_bytes));
            benchmark::DoNotOptimize(name_bytes);
          });
        });
  }
  comparison.Finish(kGoal);
  state.SetLabel(installation.FileSystem());
}

BENCHMARK(BM_Discovery)
    ->Name("FindSystemFiles/100000 files, 30000 matching")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) { return morvale::bench::RunBenchmarks(argc, argv, "Discovery"); }
