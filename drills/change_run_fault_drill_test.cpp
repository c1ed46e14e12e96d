// The fault drill of the change run: the run over three system files is made once cleanly with
// every OS step recorded, then once for each recorded step with that step failing. Each time the
// error box must name the file in hand (error 75), the files before it must hold the new rate,
// the files after it must be byte-identical, the file in hand must keep exactly the writes made
// before the fault, and no temporary file may be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "platform/posix/ini_faulty_file_ops.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;

const char* const kNames[] = {"b_sysdat.ini", "sysdat01.ini", "t_sysdat.ini"};
const TaxKeys kOld{"1.08", "1.05"};
const TaxKeys kNew{"1.10", "1.08"};

struct Outcome {
  ChangeRunResult run;
  std::vector<posix::Call> calls;
  std::map<std::string, std::string> bytes;  // of each system file afterwards
  std::map<std::string, TaxKeys> keys;
  std::vector<std::string> listing;
};

Outcome RunWithFault(std::optional<size_t> failing, std::map<std::string, std::string>* before) {
  TempDir dir;
  for (const char* name : kNames) {
    (*before)[name] = SystemFileText(2048, kOld);
    dir.Write(std::string("system/") + name, (*before)[name]);
  }
  posix::FaultyFileOps ops;
  if (failing) ops.FailCall(*failing);
  Outcome out;
  {
    posix::ScopedFileOps installed(&ops);
    out.run = RunChange(dir.path());
  }
  out.calls = ops.calls();
  for (const char* name : kNames) {
    out.bytes[name] = ReadFileBytes(dir.path() / "system" / name);
    out.keys[name] = ReadTaxKeys(dir.path() / "system" / name);
  }
  out.listing = Listing(dir.path() / "system");
  return out;
}

// The write (0-based, two per file in list order) that call `index` belongs to: each write
// starts by resolving the links of its file.
int WriteOf(const std::vector<posix::Call>& calls, size_t index) {
  int write = -1;
  for (size_t i = 0; i <= index; ++i) {
    if (calls[i].step == posix::Step::kResolveLinks) ++write;
  }
  return write;
}

TEST(FaultDrill, ChangeRunReportsTheFailingFileAndLeavesTheRestAsTheRunOrderSays) {
  std::map<std::string, std::string> original;
  const Outcome clean = RunWithFault(std::nullopt, &original);
  ASSERT_TRUE(clean.run.loaded);
  ASSERT_EQ(clean.run.listed.size(), std::size(kNames));
  ASSERT_EQ(clean.run.boxes, std::vector<std::u16string>{texts::kSuccessPrompt});
  for (const char* name : kNames) ASSERT_EQ(clean.keys.at(name), kNew) << name;

  std::map<std::string, int> per_step;
  int injected = 0;
  for (size_t i = 0; i < clean.calls.size(); ++i) {
    const int write = WriteOf(clean.calls, i);
    ASSERT_GE(write, 0);
    const size_t in_hand = static_cast<size_t>(write / 2);
    const std::string label = std::string("failing ") + posix::StepName(clean.calls[i].step) +
                              " of write " + std::to_string(write) + " (call " + std::to_string(i) +
                              ")";
    std::map<std::string, std::string> before;
    const Outcome out = RunWithFault(i, &before);
    ++injected;
    ++per_step[posix::StepName(clean.calls[i].step)];
    ASSERT_EQ(out.run.listed, clean.run.listed) << label;
    const std::string& failing_name = out.run.listed[in_hand];
    EXPECT_EQ(out.run.boxes,
              std::vector<std::u16string>{ErrorBoxText(
                  kErrPathFileAccess, texts::kWriteRefusedDescription + FromUtf8(failing_name))})
        << label;
    EXPECT_EQ(out.run.styles, std::vector<int32_t>{48}) << label;
    EXPECT_TRUE(out.run.enabled_after) << label;
    for (size_t f = 0; f < out.run.listed.size(); ++f) {
      const std::string& name = out.run.listed[f];
      if (f < in_hand) {
        EXPECT_EQ(out.keys.at(name), kNew) << label << ": " << name << " comes before";
      } else if (f > in_hand || write % 2 == 0) {
        EXPECT_TRUE(out.bytes.at(name) == before.at(name)) << label << ": " << name << " changed";
      } else {
        EXPECT_EQ(out.keys.at(name), (TaxKeys{"1.10", "1.05"})) << label << ": " << name;
      }
    }
    std::vector<std::string> expected_listing(std::begin(kNames), std::end(kNames));
    std::sort(expected_listing.begin(), expected_listing.end());
    EXPECT_EQ(out.listing, expected_listing) << label << ": something was left behind";
  }
  std::printf("change-run fault drill: %zu files, %d faults injected, each reported\n",
              std::size(kNames), injected);
  for (const auto& [step, count] : per_step) std::printf("  %-28s %d\n", step.c_str(), count);
  ::testing::Test::RecordProperty("change_run_faults_injected", injected);
}

}  // namespace
}  // namespace morvale::drills
