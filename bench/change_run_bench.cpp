// The whole change run (the button's click: confirmation, then two writes into each listed file)
// over 100, 1,000 and 10,000 system files of 4 KB, against its limit: two durable rewrites per
// file, each a read plus a durable replace with the very bytes the run's write leaves. Every side
// starts from the same files, put back (and flushed) out of the timing before it runs.
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "bench/bench_files.h"
#include "bench/bench_main.h"
#include "bench/fixtures.h"
#include "platform/message_box.h"
#include "platform/posix/path_mapping.h"
#include "platform/profile_functions.h"
#include "testing/fake_message_boxes.h"
#include "testing/fake_window.h"
#include "testing/sample_system_file.h"
#include "testing/temp_dir.h"

namespace morvale::bench {
namespace {

// The folder sizes the run is measured at: its time a file should stay flat from the first to the
// last.
constexpr int kFileCounts[] = {100, 1000, 10000};
constexpr double kGoal = 1.3;

struct SystemFile {
  std::string path;
  std::string original;
  std::string after_first;   // after ExciseTax=1.10
  std::string after_second;  // after OldExciseTax=1.08 too
};

class Installation {
 public:
  explicit Installation(int count) {
    const std::string system = (dir_.path() / "app" / "system").string();
    std::filesystem::create_directories(system);
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/r%05d_sysdat.ini", i);
      SystemFile file{system + name,
                      testing::SampleSystemFile(4096, "1.08", "1.05", static_cast<uint32_t>(i)),
                      {},
                      {}};
      // The bytes each of the run's two writes leaves, as the engine itself makes them.
      PlainWrite(file.path, file.original);
      const std::string ansi = AnsiWindowsPath(file.path);
      platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.10", ansi.c_str());
      file.after_first = std::string(PlainRead(file.path).view());
      platform::WritePrivateProfileStringA("Unit", "OldExciseTax", "1.08", ansi.c_str());
      file.after_second = std::string(PlainRead(file.path).view());
      files_.push_back(std::move(file));
    }
    Restore();
  }

  // Every file back to its original bytes, flushed.
  void Restore() const {
    for (const SystemFile& file : files_) PlainWrite(file.path, file.original);
    SyncFileSystem(files_.front().path);
  }

  // True when each file holds what the run leaves.
  bool AllChanged() const {
    for (const SystemFile& file : files_) {
      if (PlainRead(file.path).view() != file.after_second) return false;
    }
    return true;
  }

  std::u16string AppFolder() const { return FromNativePath((dir_.path() / "app").string()); }
  const std::vector<SystemFile>& files() const { return files_; }

 private:
  testing::TempDir dir_;
  std::vector<SystemFile> files_;
};

// The least the run must do: for each file, twice, read it and durably replace it (keeping its
// permission bits, 0644 as PlainWrite made it).
void Limit(const Installation& installation) {
  for (const SystemFile& file : installation.files()) {
    benchmark::DoNotOptimize(PlainRead(file.path).data.get());
    DurableReplace(file.path, file.after_first);
    benchmark::DoNotOptimize(PlainRead(file.path).data.get());
    DurableReplace(file.path, file.after_second);
  }
}

void BM_ChangeRun(benchmark::State& state, int count) {
  const Installation installation(count);
  testing::FakeMessageBoxes boxes;  // answers OK to every box
  testing::FakeWindow window;
  const PlatformServices services{[] { return CreateFileSystem(); }, &boxes};
  fMain form(services, window, installation.AppFolder());
  form.Form_Load();
  if (form.Unloaded() || form.strSystemFiles().size() != static_cast<size_t>(count)) {
    state.SkipWithError("the load step did not find the files");
    return;
  }
  form.Command1_Click();
  if (boxes.shown.empty() || boxes.shown.back().style != kMbInformation ||
      !installation.AllChanged()) {
    state.SkipWithError("the change run did not end in success with every file changed");
    return;
  }
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] {
          installation.Restore();
          return Seconds([&] { form.Command1_Click(); });
        },
        [&] {
          installation.Restore();
          return Seconds([&] { Limit(installation); });
        });
  }
  comparison.Finish(kGoal);
  state.SetLabel(FileSystemType(installation.files().front().path));
}

// Two iterations a repetition: each side goes first once.
void RegisterAll() {
  for (const int count : kFileCounts) {
    const std::string name = "Command1_Click/" + std::to_string(count) + " files of 4KB";
    benchmark::RegisterBenchmark(name.c_str(), BM_ChangeRun, count)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  morvale::bench::RegisterAll();
  return morvale::bench::RunBenchmarks(argc, argv, "Whole change run");
}
