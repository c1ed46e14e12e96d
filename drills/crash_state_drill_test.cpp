// The crash-state drill: the real program's system calls, recorded by strace with the bytes they
// write, replayed into every state a crash could leave (drills/crash_states.h has the model), each
// state checked. Recorded live here: one write on the replacement path, one in place, and one
// change run. Its own check runs the model on committed recordings with a flush taken out and must
// see damage there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "drills/crash_states.h"
#include "drills/drill_files.h"
#include "drills/strace_events.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

constexpr const char* kTraced =
    "open,openat,openat2,write,pwrite64,ftruncate,fallocate,fsync,fdatasync,rename,renameat,"
    "renameat2,"
    "link,linkat,unlink,unlinkat,close,flock";

// True when the engine reads `bytes` as a system file with its tax keys.
bool ReadableByTheEngine(std::string_view bytes) {
  static TempDir scratch;
  const fs::path file = scratch.path() / "state.ini";
  testing::WriteFileBytes(file, bytes);
  const TaxKeys keys = ReadTaxKeys(file);
  return !keys.excise.empty() && !keys.old_excise.empty();
}

void Print(const char* what, const CrashFigures& f) {
  std::printf(
      "crash-state drill, %s: %zu writes (%zu in place), %zu crash points, %zu states checked, "
      "%zu damaged, %zu torn (allowed in place)\n",
      what, f.writes, f.in_place_writes, f.points, f.states, f.damaged, f.torn);
  for (const std::string& d : f.damage) std::printf("  %s\n", d.c_str());
  for (const std::string& t : f.torn_kinds)
    std::printf("  torn, allowed in place: %s\n", t.c_str());
}

// Records the subject in `mode` under strace; the recording's text, or "" with *skip saying why.
std::string Record(const std::string& mode, std::string* skip) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    *skip = "strace is not installed (scripts/install-deps installs it)";
    return {};
  }
  TempDir dir;
  const fs::path trace = dir.path() / "trace";
  // LeakSanitizer cannot run under ptrace: a sanitized subject leaves leak checks to the others.
  const std::string command =
      std::string("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -xx -s 65536 -e trace=") + kTraced +
      " -o " + trace.string() + " " MORVALE_CRASH_SUBJECT " " + mode + " " +
      (dir.path() / "run").string() + " 2>" + (dir.path() / "err").string();
  const int status = std::system(command.c_str());
  if (status != 0) {
    const std::string err = ReadFileBytes(dir.path() / "err");
    const size_t refusal = err.find("strace: ");
    if (refusal != std::string::npos && err.find("ptrace", refusal) != std::string::npos) {
      *skip = "strace cannot trace here: " + err.substr(refusal, err.find('\n', refusal) - refusal);
      return {};
    }
    ADD_FAILURE() << mode << ": the subject or strace failed, status " << status << ": " << err;
    return {};
  }
  return ReadFileBytes(trace);
}

TEST(CrashStateDrill, EveryCrashStateOfARealWriteIsTheOldOrTheNewFile) {
  struct Mode {
    const char* name;
    bool in_place;
  };
  for (const Mode mode :
       {Mode{"replace", false}, Mode{"in-place", true}, Mode{"change-run", false}}) {
    std::string skip;
    const std::string text = Record(mode.name, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const Recording rec = ParseRecording(text);
    ASSERT_EQ(rec.error, "") << mode.name;
    const CrashFigures f = CheckCrashStates(rec, ReadableByTheEngine);
    Print(mode.name, f);
    EXPECT_GE(f.writes, 1u) << mode.name;
    EXPECT_EQ(f.in_place_writes, mode.in_place ? f.writes : 0u) << mode.name;
    EXPECT_EQ(f.damaged, 0u) << mode.name;
    if (mode.in_place) {
      EXPECT_GT(f.torn, 0u) << "a write in place spanning two pages may tear";
    }
    if (std::string(mode.name) == "change-run") {
      EXPECT_EQ(f.writes, 4u) << "two keys, two files";
    }
    ::testing::Test::RecordProperty(std::string(mode.name) + "_damaged",
                                    static_cast<int>(f.damaged));
  }
}

// The recording without the engine's flushes that `drop` picks (given the event and whether its
// descriptor is a folder's); the subject's flushes of its fixtures, before the first lock, stay.
Recording Without(Recording rec, bool (*drop)(const SysEvent& e, bool folder)) {
  std::map<int, bool> folder_fd;
  std::vector<SysEvent> kept;
  bool engine = false;
  for (const SysEvent& e : rec.events) {
    if (e.sys == Sys::kOpen) folder_fd[e.fd] = e.directory;
    engine = engine || e.sys == Sys::kLock;
    const bool flush = e.sys == Sys::kFsync || e.sys == Sys::kFdatasync;
    if (engine && flush && drop(e, folder_fd[e.fd])) continue;
    kept.push_back(e);
  }
  rec.events = std::move(kept);
  return rec;
}

// drills/crash_traces/ holds recordings made as Record() makes them, cut to begin at the subject's
// "@root" line: replace.strace, in_place.strace and change_run.strace, of the three modes.
TEST(CrashStateDrill, ModelSeesAMissingFlushInACommittedRecording) {
  const char* source = std::getenv("MORVALE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  struct Case {
    const char* recording;
    const char* label;
    bool (*drop)(const SysEvent& e, bool folder);
    bool damaged;
  };
  const Case cases[] = {
      {"replace.strace", "as recorded", [](const SysEvent&, bool) { return false; }, false},
      {"replace.strace", "without the temporary file's fsync",
       [](const SysEvent& e, bool folder) { return e.sys == Sys::kFsync && !folder; }, true},
      {"replace.strace", "without the folder's fsync",
       [](const SysEvent& e, bool folder) { return e.sys == Sys::kFsync && folder; }, true},
      {"change_run.strace", "as recorded", [](const SysEvent&, bool) { return false; }, false},
      {"change_run.strace", "without the temporary files' fsync",
       [](const SysEvent& e, bool folder) { return e.sys == Sys::kFsync && !folder; }, true},
      {"change_run.strace", "without the folder's fsync",
       [](const SysEvent& e, bool folder) { return e.sys == Sys::kFsync && folder; }, true},
      {"in_place.strace", "as recorded", [](const SysEvent&, bool) { return false; }, false},
      {"in_place.strace", "without the fdatasync",
       [](const SysEvent& e, bool) { return e.sys == Sys::kFdatasync; }, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.recording) + ", " + c.label;
    const Recording rec =
        ParseRecording(ReadFileBytes(fs::path(source) / "drills" / "crash_traces" / c.recording));
    ASSERT_EQ(rec.error, "") << label;
    const CrashFigures f = CheckCrashStates(Without(rec, c.drop), ReadableByTheEngine);
    Print(label.c_str(), f);
    EXPECT_GE(f.writes, 1u) << label;
    if (c.damaged) {
      EXPECT_GT(f.damaged, 0u) << label << ": a missing flush went unseen";
    } else {
      EXPECT_EQ(f.damaged, 0u) << label;
    }
  }
}

}  // namespace
}  // namespace morvale::drills
