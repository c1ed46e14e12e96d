// Discovery (fMain's load step, which lists the system folder and keeps the names that match the
// system-file pattern) against the least a program must do that lists a folder in the order
// Windows lists an NTFS folder: a bare listing of the same folder plus the same sort of its names
// (Windows hands them out sorted; here they must be sorted), both in the same iteration; the bare
// listing's own time is in the program's output (bare_listing_s). The folders hold 100,000 and
// 1,000 empty files, three in ten of them system files, made once per process in the scratch folder
// that the other benchmarks use.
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
#include "platform/posix/ntfs_order.h"
#include "platform/posix/path_mapping.h"
#include "runtime/utf.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/temp_dir.h"

namespace morvale::bench {
namespace {

constexpr double kGoal = 1.3;  // against the listing and the sort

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

// The installation folder: <dir>/app/system with `files` files, in a scattered creation order.
class Installation {
 public:
  explicit Installation(int files) {
    system_ = (dir_.path() / "app" / "system").string();
    std::filesystem::create_directories(system_);
    for (int n = 0; n < files; ++n) {
      const int i = static_cast<int>((static_cast<long>(n) * 7919) % files);  // 7919 is prime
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

// The bare listing, with each name widened to UTF-16 and the names sorted as NTFS lists them, by
// the sort the discovery itself uses. Returns the number of files.
size_t SortedListing(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("opendir failed");
  NtfsListing listing;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR) continue;
    listing.Add(FromUtf8(entry->d_name));
  }
  closedir(dir);
  return listing.Files().size();
}

// The folder of `files` files, made on first use and removed at exit: repetitions share it.
const Installation& TheInstallation(int files) {
  static const Installation large(100000);
  static const Installation small(1000);
  return files == 1000 ? small : large;
}

void BM_Discovery(benchmark::State& state, int files) {
  const Installation& installation = TheInstallation(files);
  testing::FakeMessageBoxes boxes;
  testing::FakeWindow window;
  PlatformServices services{[] { return CreateFileSystem(); }, &boxes};
  const auto load = [&] {
    fMain form(services, window, installation.AppFolder());
    form.Form_Load();
    return form.strSystemFiles().size();
  };
  size_t name_bytes = 0;
  const size_t system_files = static_cast<size_t>(files) / 10 * 3;
  if (load() != system_files ||
      BareListing(installation.system(), &name_bytes) != static_cast<size_t>(files) ||
      SortedListing(installation.system()) != static_cast<size_t>(files)) {
    state.SkipWithError("the folder does not hold the files it should");
    return;
  }
  Comparison comparison(state);
  double bare_total = 0;
  unsigned turn = 0;
  for (auto _ : state) {
    double ours = 0;
    double sorted = 0;
    double bare = 0;
    for (unsigned k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          ours = Seconds([&] { benchmark::DoNotOptimize(load()); });
          break;
        case 1:
          sorted = Seconds([&] { benchmark::DoNotOptimize(SortedListing(installation.system())); });
          break;
        default:
          bare = Seconds([&] {
            benchmark::DoNotOptimize(BareListing(installation.system(), &name_bytes));
            benchmark::DoNotOptimize(name_bytes);
          });
          break;
      }
    }
    turn = (turn + 1) % 3;
    comparison.Add(ours, sorted);
    bare_total += bare;
  }
  comparison.Finish(kGoal);
  // Beside it, in the program's own output: ours against the bare listing alone.
  state.counters["bare_listing_s"] =
      benchmark::Counter(bare_total, benchmark::Counter::kAvgIterations);
  state.SetLabel(installation.FileSystem());
}

void RegisterAll() {
  for (const int files : {1000, 100000}) {
    const std::string name = "FindSystemFiles ÷ listing + NTFS sort/" + std::to_string(files) +
                             " files, " + std::to_string(files / 10 * 3) + " matching";
    benchmark::RegisterBenchmark(name.c_str(), BM_Discovery, files)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  morvale::bench::RegisterAll();
  return morvale::bench::RunBenchmarks(argc, argv, "Discovery");
}
