// The fault drill of the engine: every write is first made cleanly with every OS step recorded,
// then made again once for each recorded step with that step failing. Each time the call must
// return 0, the file must be byte-identical to what it was (or still missing), no temporary file
// may be left in any folder the write touched, and no descriptor may stay open. A second fault
// during the putting back of a file whose folder flush failed must still leave one whole file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drills/drill_files.h"
#include "platform/posix/ini_faulty_file_ops.h"
#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;

const TaxKeys kOldKeys{"1.08", "1.05"};

// One write to drill: how its folder is set up and which call it makes.
struct Scenario {
  const char* name;
  // Fills `dir`; returns the path the call names. `watched` gets every folder the write may touch.
  std::function<fs::path(const TempDir& dir, std::vector<fs::path>* watched)> set_up;
  std::function<int32_t(const fs::path& file)> call;
};

int32_t WriteExcise(const fs::path& file) {
  return platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.10", file.c_str());
}

fs::path InSystem(const TempDir& dir, std::vector<fs::path>* watched, std::string_view bytes) {
  watched->push_back(dir.path() / "system");
  return dir.Write("system/sysdat.ini", bytes);
}

std::string Utf16File(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes.append({c, '\0'});
  return bytes;
}

const Scenario kScenarios[] = {
    {"existing key",
     [](const TempDir& d, auto* w) { return InSystem(d, w, SystemFileText(1024, kOldKeys)); },
     WriteExcise},
    {"1 MB file",
     [](const TempDir& d, auto* w) { return InSystem(d, w, SystemFileText(1 << 20, kOldKeys)); },
     WriteExcise},
    {"missing key",
     [](const TempDir& d, auto* w) {
       return InSystem(d, w, "[Unit]\r\nRounding=1\r\n[Print]\r\n");
     },
     WriteExcise},
    {"new file",
     [](const TempDir& d, auto* w) {
       w->push_back(d.path());
       return d.path() / "sysdat.ini";
     },
     WriteExcise},
    {"UTF-16LE file",
     [](const TempDir& d, auto* w) {
       return InSystem(d, w, Utf16File("[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n"));
     },
     WriteExcise},
    {"through a link",
     [](const TempDir& d, auto* w) {
       const fs::path target = d.Write("outside/real.ini", SystemFileText(1024, kOldKeys));
       w->push_back(target.parent_path());
       w->push_back(d.path() / "system");
       fs::create_directories(d.path() / "system");
       fs::create_symlink("../outside/real.ini", d.path() / "system" / "sysdat.ini");
       return d.path() / "system" / "sysdat.ini";
     },
     WriteExcise},
    {"in place, two hard links, growing",
     [](const TempDir& d, auto* w) {
       fs::path file = InSystem(d, w, SystemFileText(6000, kOldKeys));
       fs::create_hard_link(file, d.path() / "system" / "link.ini");
       return file;
     },
     [](const fs::path& file) {
       return platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.100", file.c_str());
     }},
    {"in place, two hard links, shrinking",
     [](const TempDir& d, auto* w) {
       fs::path file = InSystem(d, w, SystemFileText(1024, kOldKeys));
       fs::create_hard_link(file, d.path() / "system" / "link.ini");
       return file;
     },
     [](const fs::path& file) {
       return platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1", file.c_str());
     }},
    {"key deleted",
     [](const TempDir& d, auto* w) { return InSystem(d, w, SystemFileText(1024, kOldKeys)); },
     [](const fs::path& file) {
       return platform::WritePrivateProfileStringA("Unit", "OldExciseTax", nullptr, file.c_str());
     }},
    {"section replaced",
     [](const TempDir& d, auto* w) { return InSystem(d, w, SystemFileText(1024, kOldKeys)); },
     [](const fs::path& file) {
       return platform::WritePrivateProfileSectionA("Unit", "ExciseTax=1.10\0OldExciseTax=1.08\0",
                                                    file.c_str());
     }},
};

// What a folder set-up holds: each watched folder's names and the file's bytes.
struct Snapshot {
  std::vector<std::vector<std::string>> listings;
  bool exists = false;
  std::string bytes;
  bool link = false;
};

Snapshot Take(const fs::path& file, const std::vector<fs::path>& watched) {
  Snapshot s;
  for (const auto& folder : watched) s.listings.push_back(Listing(folder));
  s.exists = fs::exists(file);
  s.bytes = s.exists ? ReadFileBytes(file) : "";
  s.link = fs::is_symlink(file);
  return s;
}

struct Outcome {
  int32_t result = 0;
  Snapshot before, after;
  std::vector<posix::Call> calls;
  size_t failures = 0;
  posix::WriteReport report;
  size_t descriptors_before = 0, descriptors_after = 0;
};

// Runs the scenario's call with each call in `failing` failing with `error`.
Outcome RunWith(const Scenario& scenario, const std::vector<size_t>& failing, int error = EIO) {
  TempDir dir;
  std::vector<fs::path> watched;
  const fs::path file = scenario.set_up(dir, &watched);
  Outcome run;
  run.before = Take(file, watched);
  posix::FaultyFileOps ops;
  for (const size_t index : failing) ops.FailCall(index, error);
  run.descriptors_before = OpenDescriptorCount();
  {
    posix::ScopedFileOps installed(&ops);
    run.result = scenario.call(file);
    run.report = posix::LastWriteReport();
  }
  run.descriptors_after = OpenDescriptorCount();
  run.after = Take(file, watched);
  run.calls = ops.calls();
  run.failures = ops.failures();
  return run;
}

bool IsInPlaceStep(posix::Step step) {
  return std::find(std::begin(posix::kInPlaceSteps), std::end(posix::kInPlaceSteps), step) !=
         std::end(posix::kInPlaceSteps);
}

std::string Trace(const std::vector<posix::Call>& calls) {
  std::string text;
  for (const auto& call : calls) text += std::string(posix::StepName(call.step)) + "; ";
  return text;
}

TEST(FaultDrill, EveryFailingStepLeavesTheFileAsItWasAndNothingBehind) {
  std::map<std::string, int> per_step;
  int injected = 0, second_faults = 0, double_faults = 0;
  for (const Scenario& scenario : kScenarios) {
    const Outcome clean = RunWith(scenario, {});
    ASSERT_EQ(clean.result, 1) << scenario.name;
    ASSERT_NE(clean.after.bytes, clean.before.bytes) << scenario.name << ": the write changes it";
    for (size_t i = 0; i < clean.calls.size(); ++i) {
      const posix::Step step = clean.calls[i].step;
      const std::string label = std::string(scenario.name) + ", failing " + posix::StepName(step) +
                                " (call " + std::to_string(i) + ")";
      const Outcome run = RunWith(scenario, {i});
      ++injected;
      ++per_step[posix::StepName(step)];
      EXPECT_EQ(run.failures, 1u) << label;
      if (clean.report.path == posix::WritePath::kInPlace && step == posix::Step::kClose) {
        // In place the close comes after the data flush: a failing close loses nothing.
        EXPECT_EQ(run.result, 1) << label;
        EXPECT_TRUE(run.after.bytes == clean.after.bytes) << label << ": not the new file";
        continue;
      }
      EXPECT_EQ(run.result, 0) << label;
      EXPECT_EQ(run.after.exists, run.before.exists) << label;
      EXPECT_TRUE(run.after.bytes == run.before.bytes) << label << ": the file changed";
      EXPECT_EQ(run.after.link, run.before.link) << label;
      EXPECT_EQ(run.after.listings, run.before.listings) << label << ": " << Trace(run.calls);
      EXPECT_EQ(run.descriptors_after, run.descriptors_before) << label << ": descriptor left open";
      EXPECT_FALSE(run.report.double_fault) << label;

      // A full disk in place fails as an I/O error does.
      if (IsInPlaceStep(step)) {
        const Outcome full = RunWith(scenario, {i}, ENOSPC);
        ++injected;
        ++per_step[std::string(posix::StepName(step)) + " (ENOSPC)"];
        EXPECT_EQ(full.result, 0) << label << ", ENOSPC";
        EXPECT_TRUE(full.after.bytes == full.before.bytes) << label << ", ENOSPC: the file changed";
        EXPECT_EQ(full.after.listings, full.before.listings) << label << ", ENOSPC";
      }

      // After a folder flush failed the engine puts the old file back, and after a step in place
      // failed it writes the old bytes back; a second fault there may leave the new file (or, in
      // place, a torn one), but then the report says so, and no temporary file is left unless
      // removal failed.
      if (step != posix::Step::kSyncFolder && !IsInPlaceStep(step)) continue;
      for (size_t j = i + 1; j < run.calls.size(); ++j) {
        const Outcome twice = RunWith(scenario, {i, j});
        ++second_faults;
        const std::string label2 = label + " and " + posix::StepName(run.calls[j].step) +
                                   " (call " + std::to_string(j) + ")";
        EXPECT_EQ(twice.result, 0) << label2;
        if (!IsInPlaceStep(step)) {
          EXPECT_TRUE(twice.after.bytes == twice.before.bytes ||
                      twice.after.bytes == clean.after.bytes)
              << label2 << ": neither the old nor the new file";
        }
        if (twice.after.bytes != twice.before.bytes) {
          EXPECT_TRUE(twice.report.double_fault) << label2 << ": a changed file not reported";
          ++double_faults;
        }
        EXPECT_EQ(twice.after.link, twice.before.link) << label2;
        if (run.calls[j].step != posix::Step::kRemove) {
          for (size_t f = 0; f < twice.after.listings.size(); ++f) {
            for (const auto& name : twice.after.listings[f]) {
              EXPECT_TRUE(name == "sysdat.ini" || name == "real.ini" ||
                          std::find(twice.before.listings[f].begin(),
                                    twice.before.listings[f].end(),
                                    name) != twice.before.listings[f].end())
                  << label2 << ": left " << name;
            }
          }
        }
        EXPECT_EQ(twice.descriptors_after, twice.descriptors_before) << label2;
      }
    }
  }
  std::printf(
      "fault drill: %zu writes, %d single faults injected, %d second faults (%d of them leaving "
      "the file changed, each reported as a double fault)\n",
      std::size(kScenarios), injected, second_faults, double_faults);
  for (const auto& [step, count] : per_step) std::printf("  %-28s %d\n", step.c_str(), count);
  ::testing::Test::RecordProperty("faults_injected", injected);
  ::testing::Test::RecordProperty("second_faults", second_faults);
}

// A replacement that the system refuses to give the file's identity (a group change or an
// attribute refused with EPERM, a folder that refuses the new file or the rename) is given up, its
// temporary file removed, and the file written in place instead, which keeps everything.
TEST(FaultDrill, RefusedIdentityStepWritesInPlaceInstead) {
  const Scenario& scenario = kScenarios[0];
  const Outcome clean = RunWith(scenario, {});
  ASSERT_EQ(clean.result, 1);
  ASSERT_EQ(clean.report.path, posix::WritePath::kReplace);
  const posix::Step refusable[] = {posix::Step::kChangeOwner, posix::Step::kCopyAttributes,
                                   posix::Step::kCreateTemporary, posix::Step::kRename};
  int refused = 0;
  for (const posix::Step step : refusable) {
    for (const int error : {EPERM, EACCES}) {
      const auto at = std::find_if(clean.calls.begin(), clean.calls.end(),
                                   [&](const posix::Call& c) { return c.step == step; });
      ASSERT_NE(at, clean.calls.end()) << posix::StepName(step);
      const std::string label =
          std::string(posix::StepName(step)) + " refused, errno " + std::to_string(error);
      const Outcome run = RunWith(scenario, {static_cast<size_t>(at - clean.calls.begin())}, error);
      ++refused;
      EXPECT_EQ(run.result, 1) << label;
      EXPECT_EQ(run.report.path, posix::WritePath::kInPlace) << label;
      EXPECT_TRUE(run.after.bytes == clean.after.bytes) << label << ": not the new file";
      EXPECT_EQ(run.after.listings, run.before.listings) << label << ": " << Trace(run.calls);
      EXPECT_EQ(run.descriptors_after, run.descriptors_before) << label;
    }
  }
  std::printf("fault drill: %d refused identity steps, each written in place\n", refused);
}

}  // namespace
}  // namespace morvale::drills
