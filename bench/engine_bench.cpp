// The INI engine's functions against the least any engine must spend, on three shapes of file (few
// long sections, many small sections, one section of many keys) at four sizes: for a read, a plain
// read of the file plus one memchr pass over its bytes (the floor), and the plain read alone (the
// stretch); for a write, a read plus one durable replace of the same bytes. All sides run in the
// same iteration on the same file. A child process per size measures the peak memory of one call.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_main.h"
#include "bench/fixtures.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace morvale::bench {
namespace {

using platform::GetPrivateProfileSectionA;
using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileStringA;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = kKiB * 1024;
constexpr size_t kSizes[] = {4 * kKiB, 64 * kKiB, 1 * kMiB, 16 * kMiB};
constexpr Shape kShapes[] = {Shape::kDenseMany,    Shape::kDenseLong,    Shape::kDenseOne,
                             Shape::kLongSections, Shape::kManySections, Shape::kOneSection};
// The goals hold from 64 KB up; at 4 KB the fixed cost of a call is measured but not judged.
constexpr size_t kSmallestJudged = 64 * kKiB;
// A read's goal, ours / (plain read + memchr pass): 1.50 below 1 MB, where the fixed cost of a call
// (the checks before the open, the name's conversion) is a fifth of the floor, 1.25 from 1 MB up.
double ReadGoal(size_t size) { return size < kMiB ? 1.50 : 1.25; }
constexpr double kStretchGoal = 1.20;  // ours / plain read
constexpr double kWriteGoal = 1.10;    // ours / (plain read + durable replace)

std::string SizeName(size_t size) {
  return size >= kMiB ? std::to_string(size / kMiB) + "MB" : std::to_string(size / kKiB) + "KB";
}

// The generated file of each shape and size, made once per process.
const std::string& Content(Shape shape, size_t size) {
  static std::map<std::pair<Shape, size_t>, std::string> contents;
  auto it = contents.find({shape, size});
  if (it == contents.end())
    it = contents.emplace(std::pair{shape, size}, MakeIniFile(shape, size)).first;
  return it->second;
}

// One benchmark's own copy of the file, flushed.
struct TestFile {
  TestFile(Shape shape, size_t size)
      : path((dir.path() / "sysdat.ini").string()), ansi(AnsiWindowsPath(path)) {
    PlainWrite(path, Content(shape, size));
    SyncFileSystem(path);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) throw std::runtime_error("stat " + path);
    mode = status.st_mode & 07777;
  }
  testing::TempDir dir;
  std::string path;
  std::string ansi;
  mode_t mode = 0;  // its permission bits, which a replacement must keep
};

// The operations measured, as one call each on a target of a file (code page 932 path).
enum class Op { kGetString, kGetSection, kReplace, kAdd };

const char* OpName(Op op) {
  switch (op) {
    case Op::kGetString:
      return "GetPrivateProfileStringA";
    case Op::kGetSection:
      return "GetPrivateProfileSectionA";
    case Op::kReplace:
      return "WritePrivateProfileStringA replace";
    case Op::kAdd:
      return "WritePrivateProfileStringA add";
  }
  return "";
}

// The buffer the reads write into: as large as a section read may use.
std::vector<char>& RunOpBuffer() {
  static std::vector<char> buffer(32767);
  return buffer;
}

uint32_t RunOp(Op op, const Target& target, const char* file, const char* value) {
  std::vector<char>& buffer = RunOpBuffer();
  switch (op) {
    case Op::kGetString:
      return GetPrivateProfileStringA(target.section, target.key, "", buffer.data(), 1024, file);
    case Op::kGetSection:
      return GetPrivateProfileSectionA(target.section, buffer.data(), 32767, file);
    case Op::kReplace:
      return static_cast<uint32_t>(
          WritePrivateProfileStringA(target.section, target.key, value, file));
    case Op::kAdd:
      return static_cast<uint32_t>(
          WritePrivateProfileStringA(target.section, kNewKey, value, file));
  }
  return 0;
}

// True when the read gives what the generated file holds: the target's value, or a list of the
// section's entries (each ending in a NUL) that holds the target's entry.
bool ReadAsExpected(Op op, const Target& target, const TestFile& file) {
  const uint32_t n = RunOp(op, target, file.ansi.c_str(), nullptr);
  const std::string_view got(RunOpBuffer().data(), n);
  if (op == Op::kGetString) return got == kOldValue;
  const std::string entry = std::string(target.key) + "=" + kOldValue;
  for (size_t pos = 0; pos < got.size();) {
    const size_t end = std::min(got.find('\0', pos), got.size());
    if (got.substr(pos, end - pos) == entry) return true;
    pos = end + 1;
  }
  return false;
}

constexpr char kAbsent = '\x01';  // no text byte of the generated files, none a second byte

// The floor: a plain read plus one byte search over what it read (memchr for a byte the file does
// not hold: the fastest look at every byte there is, and an engine must look at every byte before
// the line it wants, as any of them may end a line).
double FloorSeconds(const std::string& path) {
  return Seconds([&] {
    const PlainReadBytes bytes = PlainRead(path);
    benchmark::DoNotOptimize(std::memchr(bytes.data.get(), kAbsent, bytes.size));
  });
}

double PlainReadSeconds(const std::string& path) {
  return Seconds([&] { benchmark::DoNotOptimize(PlainRead(path).data.get()); });
}

// Reads: ours against the floor (the ratio and its goal) and against the plain read alone (the
// stretch), the three taking turns at going first.
void BM_Read(benchmark::State& state, Op op, Shape shape, Target target, size_t size) {
  TestFile file(shape, size);
  if (!ReadAsExpected(op, target, file)) {
    state.SkipWithError("the read did not give what the file holds");
    return;
  }
  Comparison comparison(state);
  double plain_total = 0;
  unsigned turn = 0;
  for (auto _ : state) {
    double ours = 0;
    double floor = 0;
    double plain = 0;
    for (unsigned k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          ours = Seconds(
              [&] { benchmark::DoNotOptimize(RunOp(op, target, file.ansi.c_str(), nullptr)); });
          break;
        case 1:
          floor = FloorSeconds(file.path);
          break;
        default:
          plain = PlainReadSeconds(file.path);
          break;
      }
    }
    turn = (turn + 1) % 3;
    comparison.Add(ours, floor);
    plain_total += plain;
  }
  const bool judged = size >= kSmallestJudged;
  comparison.Finish(judged ? ReadGoal(size) : 0);
  comparison.FinishStretch(plain_total, judged ? kStretchGoal : 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The floor row: a plain read plus a memchr pass, beside the plain read alone. No goal: it shows
// what a second look at every byte costs on this machine.
void BM_ReadAndSearchFloor(benchmark::State& state, Shape shape, size_t size) {
  TestFile file(shape, size);
  if (std::memchr(Content(shape, size).data(), kAbsent, size) != nullptr) {
    state.SkipWithError("the file holds the byte searched for");
    return;
  }
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn([&] { return FloorSeconds(file.path); },
                         [&] { return PlainReadSeconds(file.path); });
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The limit row: a plain read plus a durable replace of the same bytes, beside the plain read
// alone. No goal: it shows what the flushes of a durable write cost against its read.
void BM_WriteLimit(benchmark::State& state, Shape shape, size_t size) {
  TestFile file(shape, size);
  const std::string& bytes = Content(shape, size);
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] {
          return Seconds([&] {
            benchmark::DoNotOptimize(PlainRead(file.path).data.get());
            DurableReplace(file.path, bytes, file.mode);
          });
        },
        [&] { return PlainReadSeconds(file.path); });
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Replacing a value: ours writes the other of two values each time; the limit then reads the file
// and durably replaces it with the very bytes ours left. Ours always goes first: after the limit
// the file would already hold the value, and ours would rightly leave it untouched.
void BM_Replace(benchmark::State& state, Shape shape, Target target, size_t size) {
  TestFile file(shape, size);
  const char* values[2] = {kNewValue, kOldValue};
  std::string results[2];
  for (int i = 0; i < 2; ++i) {
    WritePrivateProfileStringA(target.section, target.key, values[i], file.ansi.c_str());
    results[i] = std::string(PlainRead(file.path).view());
  }
  if (results[0] == results[1] || results[1] != Content(shape, size)) {
    state.SkipWithError("the write did not change the file as expected");
    return;
  }
  SyncFileSystem(file.path);
  Comparison comparison(state);
  int next = 0;
  for (auto _ : state) {
    const double ours = Seconds([&] {
      benchmark::DoNotOptimize(
          WritePrivateProfileStringA(target.section, target.key, values[next], file.ansi.c_str()));
    });
    const double limit = Seconds([&] {
      benchmark::DoNotOptimize(PlainRead(file.path).data.get());
      DurableReplace(file.path, results[next], file.mode);
    });
    comparison.Add(ours, limit);
    next = 1 - next;
  }
  comparison.Finish(size >= kSmallestJudged ? kWriteGoal : 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Adding a key: ours adds it; the limit reads and durably writes the bytes ours left; then, out of
// the timing, the file gets its old bytes back (durably, so neither side pays for them).
void BM_Add(benchmark::State& state, Shape shape, Target target, size_t size) {
  TestFile file(shape, size);
  const std::string& original = Content(shape, size);
  WritePrivateProfileStringA(target.section, kNewKey, "1", file.ansi.c_str());
  const std::string added(PlainRead(file.path).view());
  if (added.size() <= original.size()) {
    state.SkipWithError("the write did not add the key");
    return;
  }
  DurableReplace(file.path, original, file.mode);
  Comparison comparison(state);
  for (auto _ : state) {
    const double ours = Seconds([&] {
      benchmark::DoNotOptimize(
          WritePrivateProfileStringA(target.section, kNewKey, "1", file.ansi.c_str()));
    });
    const double limit = Seconds([&] {
      benchmark::DoNotOptimize(PlainRead(file.path).data.get());
      DurableReplace(file.path, added, file.mode);
    });
    comparison.Add(ours, limit);
    DurableReplace(file.path, original, file.mode);
  }
  comparison.Finish(size >= kSmallestJudged ? kWriteGoal : 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

constexpr char kPeakFlag[] = "--morvale_peak=";

// The peak resident size of this process's memory in KiB (VmHWM: unlike getrusage's maxrss it
// does not carry the parent's peak over an exec), or -1.
long PeakResidentKib() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (kib < 0 && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) != 1) kib = -1;
  }
  std::fclose(status);
  return kib;
}

// In the child: one call of `op` on the end target of `path` (a file of the shape numbered
// `shape_text`), then the process's peak resident size in KiB on standard output.
int PeakChild(const char* op_text, const char* shape_text, const char* path) {
  const Op op = static_cast<Op>(std::atoi(op_text));
  const Shape shape = static_cast<Shape>(std::atoi(shape_text));
  const std::string ansi = AnsiWindowsPath(path);
  if (RunOp(op, EndTarget(shape), ansi.c_str(), "2") == 0) return 1;
  const long kib = PeakResidentKib();
  if (kib < 0) return 1;
  std::printf("%ld\n", kib);
  return 0;
}

// Runs this program as the child above and returns its peak in KiB.
long PeakOfChild(Op op, Shape shape, const std::string& path) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  const std::string flag = kPeakFlag + std::to_string(static_cast<int>(op));
  const std::string shape_text = std::to_string(static_cast<int>(shape));
  char* argv[] = {const_cast<char*>("engine_bench"), const_cast<char*>(flag.c_str()),
                  const_cast<char*>(shape_text.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  char chunk[64];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) out.append(chunk, n);
  close(pipe_fds[0]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
  return std::atol(out.c_str());
}

// Peak memory of one call on a file of `size` bytes, against size + 8 MiB: the file's bytes once,
// and a bounded amount besides (the program itself, the splices, a UTF-16LE file's view).
void BM_PeakMemory(benchmark::State& state, Op op, Shape shape, size_t size) {
  TestFile file(shape, size);
  long peak_kib = 0;
  for (auto _ : state) {
    try {
      peak_kib = PeakOfChild(op, shape, file.path);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const double peak_mib = static_cast<double>(peak_kib) / 1024;
  const double allowed_mib = static_cast<double>(size) / kMiB + 8;
  state.counters["peak_MB"] = peak_mib;
  state.counters["allowed_MB"] = allowed_mib;
  state.counters["ratio"] = peak_mib / allowed_mib;
  state.counters["goal"] = 1.0;
}

// Linear cost: from 1 MB to 16 MB our time may grow by no more than the limit's (its ratio to the
// limit stays put), within kGrowthGoal. The limit itself grows by more than 16 where 16 MB no
// longer fits the caches.
constexpr double kGrowthGoal = 1.2;

// The benchmarks of one shape, by name: "OP/SHAPE/WHERE/SIZE".
struct Measured {
  Op op;
  const char* where;  // "start" or "end"
};
constexpr Measured kMeasured[] = {
    {Op::kGetString, "start"}, {Op::kGetString, "end"}, {Op::kGetSection, "end"},
    {Op::kReplace, "start"},   {Op::kReplace, "end"},   {Op::kAdd, "end"},
};

std::string BenchName(const Measured& m, Shape shape, size_t size) {
  return std::string(OpName(m.op)) + "/" + ShapeName(shape) + "/" + m.where + "/" + SizeName(size);
}

// A section read of the one-section shape lists the whole file: it is no read near the end.
bool Applies(const Measured& m, Shape shape) {
  return !(m.op == Op::kGetSection && IsOneSection(shape));
}

std::vector<std::string> GrowthRows(const std::map<std::string, Figures>& figures) {
  std::vector<std::string> rows;
  for (const Shape shape : kShapes) {
    for (const Measured& m : kMeasured) {
      const auto small = figures.find(BenchName(m, shape, 1 * kMiB));
      const auto large = figures.find(BenchName(m, shape, 16 * kMiB));
      if (small == figures.end() || large == figures.end()) continue;
      const double ours = large->second.ours_s / small->second.ours_s;
      const double limit = large->second.limit_s / small->second.limit_s;
      char ours_text[32];
      char limit_text[32];
      std::snprintf(ours_text, sizeof ours_text, "× %.1f", ours);
      std::snprintf(limit_text, sizeof limit_text, "× %.1f", limit);
      rows.push_back(TableRow(
          "growth 1MB → 16MB/" + std::string(OpName(m.op)) + "/" + ShapeName(shape) + "/" + m.where,
          ours_text, limit_text, ours / limit, kGrowthGoal));
    }
  }
  return rows;
}

void RegisterAll() {
  for (const Shape shape : kShapes) {
    for (const Measured& m : kMeasured) {
      if (!Applies(m, shape)) continue;
      const Target target =
          std::string_view(m.where) == "start" ? StartTarget(shape) : EndTarget(shape);
      for (const size_t size : kSizes) {
        const std::string name = BenchName(m, shape, size);
        benchmark::internal::Benchmark* b = nullptr;
        if (m.op == Op::kReplace) {
          b = benchmark::RegisterBenchmark(name.c_str(), BM_Replace, shape, target, size);
        } else if (m.op == Op::kAdd) {
          b = benchmark::RegisterBenchmark(name.c_str(), BM_Add, shape, target, size);
        } else {
          b = benchmark::RegisterBenchmark(name.c_str(), BM_Read, m.op, shape, target, size);
        }
        b->UseManualTime()->Unit(benchmark::kMicrosecond);
      }
    }
    for (const size_t size : kSizes) {
      const std::string suffix = std::string("/") + ShapeName(shape) + "/" + SizeName(size);
      benchmark::RegisterBenchmark(("floor: plain read + memchr" + suffix).c_str(),
                                   BM_ReadAndSearchFloor, shape, size)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("limit: plain read + durable replace" + suffix).c_str(),
                                   BM_WriteLimit, shape, size)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // Peak memory hardly depends on the shape: measured on the one users have most.
  for (const Op op : {Op::kGetString, Op::kGetSection, Op::kReplace, Op::kAdd}) {
    for (const size_t size : kSizes) {
      const std::string name = std::string("peak memory/") + OpName(op) + "/many/" + SizeName(size);
      benchmark::RegisterBenchmark(name.c_str(), BM_PeakMemory, op, Shape::kManySections, size)
          ->Iterations(1)
          ->Repetitions(1);
    }
  }
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  using namespace morvale::bench;
  if (argc == 4 && std::strncmp(argv[1], kPeakFlag, sizeof kPeakFlag - 1) == 0) {
    return PeakChild(argv[1] + sizeof kPeakFlag - 1, argv[2], argv[3]);
  }
  RegisterAll();
  return RunBenchmarks(argc, argv, "INI engine", GrowthRows);
}
