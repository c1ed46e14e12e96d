// Our engine beside the INI libraries a user would pick instead, in the same iterations on the same
// shape of file: SimpleIni (header-only, no text conversion) and inih (a callback parser). A read
// is a load plus one look-up, as each of our calls reads the file afresh; a write is a load, one
// set and a save made durable with an fsync of the file. Ours replaces the file through a flushed
// temporary file and flushes the folder too; the peers write the file in place. No goal: the ratio
// (ours / peer) shows where we are ahead and where behind.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Debian's header holds its definitions behind SI_IMPLEMENTATION; no conversion keeps the bytes.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <ini.h>

#include "bench/bench_files.h"
#include "bench/bench_main.h"
#include "bench/fixtures.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

namespace morvale::bench {
namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = kKiB * 1024;
constexpr size_t kSizes[] = {4 * kKiB, 64 * kKiB, 1 * kMiB, 16 * kMiB};
constexpr Shape kShape = Shape::kManySections;

std::string SizeName(size_t size) {
  return size >= kMiB ? std::to_string(size / kMiB) + "MB" : std::to_string(size / kKiB) + "KB";
}

// Two copies of the generated file, ours and the peer's, flushed.
struct Files {
  explicit Files(size_t size)
      : ours((dir.path() / "ours.ini").string()),
        peer((dir.path() / "peer.ini").string()),
        ours_ansi(AnsiWindowsPath(ours)) {
    const std::string bytes = MakeIniFile(kShape, size);
    PlainWrite(ours, bytes);
    PlainWrite(peer, bytes);
    SyncFileSystem(ours);
  }
  testing::TempDir dir;
  std::string ours;
  std::string peer;
  std::string ours_ansi;
};

// fsync of the file at `path`: what makes a peer's save durable.
void SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("fsync " + path);
  close(fd);
}

std::string OurRead(const Files& files, const Target& target) {
  char buffer[1024];
  const uint32_t n = platform::GetPrivateProfileStringA(target.section, target.key, "", buffer,
                                                        sizeof buffer, files.ours_ansi.c_str());
  return std::string(buffer, n);
}

void OurWrite(const Files& files, const Target& target, const char* value) {
  if (platform::WritePrivateProfileStringA(target.section, target.key, value,
                                           files.ours_ansi.c_str()) == 0) {
    throw std::runtime_error("WritePrivateProfileStringA failed");
  }
}

// SimpleIni: bytes kept as they are (code page 932 passes through), case-insensitive names.
std::string SimpleIniRead(const std::string& path, const Target& target) {
  CSimpleIniA ini;
  if (ini.LoadFile(path.c_str()) < 0) throw std::runtime_error("SimpleIni LoadFile " + path);
  const char* value = ini.GetValue(target.section, target.key, "");
  return value;
}

void SimpleIniWrite(const std::string& path, const Target& target, const char* value) {
  CSimpleIniA ini;
  if (ini.LoadFile(path.c_str()) < 0) throw std::runtime_error("SimpleIni LoadFile " + path);
  ini.SetValue(target.section, target.key, value);
  if (ini.SaveFile(path.c_str(), false) < 0) throw std::runtime_error("SimpleIni SaveFile " + path);
  SyncFile(path);
}

// inih calls back for every entry; a read keeps the first value of the target, as ours does.
struct InihRead {
  const Target* target;
  std::string value;
  bool found = false;
};

int InihReadEntry(void* user, const char* section, const char* name, const char* value) {
  auto* read = static_cast<InihRead*>(user);
  if (!read->found && strcasecmp(section, read->target->section) == 0 &&
      strcasecmp(name, read->target->key) == 0) {
    read->value = value;
    read->found = true;
  }
  return 1;
}

std::string InihReadValue(const std::string& path, const Target& target) {
  InihRead read{&target, {}};
  if (ini_parse(path.c_str(), InihReadEntry, &read) < 0) {
    throw std::runtime_error("ini_parse " + path);
  }
  return read.value;
}

// inih has no writer: a user keeps the sections and entries in file order, changes one and writes
// them all out again (comments and blank lines are lost on the way).
using InihSections =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

int InihKeepEntry(void* user, const char* section, const char* name, const char* value) {
  auto* sections = static_cast<InihSections*>(user);
  if (sections->empty() || sections->back().first != section) sections->push_back({section, {}});
  sections->back().second.emplace_back(name, value);
  return 1;
}

void InihWrite(const std::string& path, const Target& target, const char* value) {
  InihSections sections;
  if (ini_parse(path.c_str(), InihKeepEntry, &sections) < 0) {
    throw std::runtime_error("ini_parse " + path);
  }
  bool set = false;
  for (auto& [section, entries] : sections) {
    if (set || strcasecmp(section.c_str(), target.section) != 0) continue;
    for (auto& [name, old] : entries) {
      if (strcasecmp(name.c_str(), target.key) == 0) {
        old = value;
        set = true;
        break;
      }
    }
  }
  std::string out;
  for (const auto& [section, entries] : sections) {
    out.append("[").append(section).append("]\r\n");
    for (const auto& [name, entry_value] : entries) {
      out.append(name).append("=").append(entry_value).append("\r\n");
    }
    out.append("\r\n");
  }
  PlainWrite(path, out);
  SyncFile(path);
}

enum class Peer { kSimpleIni, kInih };

void BM_PeerRead(benchmark::State& state, Peer peer, size_t size) {
  const Files files(size);
  const Target target = EndTarget(kShape);
  auto peer_read = [&] {
    return peer == Peer::kSimpleIni ? SimpleIniRead(files.peer, target)
                                    : InihReadValue(files.peer, target);
  };
  if (OurRead(files, target) != kOldValue || peer_read() != kOldValue) {
    state.SkipWithError("a read did not give the value the file holds");
    return;
  }
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] { return Seconds([&] { benchmark::DoNotOptimize(OurRead(files, target)); }); },
        [&] { return Seconds([&] { benchmark::DoNotOptimize(peer_read()); }); });
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_PeerWrite(benchmark::State& state, Peer peer, size_t size) {
  const Files files(size);
  const Target target = EndTarget(kShape);
  auto peer_write = [&](const char* value) {
    if (peer == Peer::kSimpleIni) {
      SimpleIniWrite(files.peer, target, value);
    } else {
      InihWrite(files.peer, target, value);
    }
  };
  const char* values[2] = {kNewValue, kOldValue};
  try {
    peer_write(values[0]);
    OurWrite(files, target, values[0]);
    const bool peer_ok =
        (peer == Peer::kSimpleIni ? SimpleIniRead(files.peer, target)
                                  : InihReadValue(files.peer, target)) == values[0];
    if (!peer_ok || OurRead(files, target) != values[0]) {
      state.SkipWithError("a write did not leave the value it was given");
      return;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Comparison comparison(state);
  int next = 1;
  for (auto _ : state) {
    const char* value = values[next];
    comparison.AddInTurn([&] { return Seconds([&] { OurWrite(files, target, value); }); },
                         [&] { return Seconds([&] { peer_write(value); }); });
    next = 1 - next;
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void RegisterAll() {
  const struct {
    Peer peer;
    const char* read;
    const char* write;
  } kPeers[] = {
      {Peer::kSimpleIni, "SimpleIni read (LoadFile + GetValue)",
       "SimpleIni write (LoadFile + SetValue + SaveFile + fsync)"},
      {Peer::kInih, "inih read (ini_parse)", "inih write (ini_parse + write all + fsync)"},
  };
  for (const auto& p : kPeers) {
    for (const size_t size : kSizes) {
      const std::string suffix = std::string("/") + ShapeName(kShape) + "/" + SizeName(size);
      benchmark::RegisterBenchmark((p.read + suffix).c_str(), BM_PeerRead, p.peer, size)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
    for (const size_t size : kSizes) {
      const std::string suffix = std::string("/") + ShapeName(kShape) + "/" + SizeName(size);
      benchmark::RegisterBenchmark((p.write + suffix).c_str(), BM_PeerWrite, p.peer, size)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  morvale::bench::RegisterAll();
  return morvale::bench::RunBenchmarks(argc, argv, "Peers (ours / theirs; no goal)");
}
