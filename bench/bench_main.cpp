/*
 * Turns timed comparisons into counters, and the counters of finished runs into Markdown rows. A
 * benchmark's Comparison sums both sides and stores its results on the benchmark state; the
 * reporter later looks those counters up by name, so the names must be the same on both sides.
 * RunBenchmarks ties this together: it takes out its own flag, runs everything through the
 * reporter, adds the derived rows and appends the table to a file if one was named.
 */
#include "bench/bench_main.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace morvale::bench {

// Call it after the iteration loop, when the sums are complete. kAvgIterations divides the summed
// limit by the iteration count, so 3 s and 5 s give limit_s 4. The ratio is that of the sums, not
// a mean of ratios: ours 2 and 4 against limits 1 and 4 give 6/5 = 1.2. A zero limit gives ratio 0
// rather than a division by zero.
void Comparison::Finish(double goal, bool strictly_below) {
  state_.counters["limit_s"] = benchmark::Counter(limit_, benchmark::Counter::kAvgIterations);
  state_.counters["ratio"] = limit_ > 0 ? ours_ / limit_ : 0;
  if (goal > 0) {
    state_.counters["goal"] = goal;
    if (strictly_below) state_.counters["goal_below"] = 1;
  }
}

// `total_s` is a sum over all iterations, like `ours_`, so the two divide directly; only the
// reported time is averaged.
void Comparison::FinishStretch(double total_s, double goal) {
  state_.counters["stretch_s"] = benchmark::Counter(total_s, benchmark::Counter::kAvgIterations);
  state_.counters["stretch_ratio"] = total_s > 0 ? ours_ / total_s : 0;
  if (goal > 0) state_.counters["stretch_goal"] = goal;
}

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string FormatRate(double bytes_per_second) {
  return Format("%.0f MB/s", bytes_per_second / 1e6);
}

// Collects one Markdown row per benchmark while the console shows everything as usual: the median
// when the benchmark was repeated, its one run otherwise; a benchmark that failed gets one row
// with its error. Rows come in the order the benchmarks were registered, also when their
// repetitions were interleaved.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  // Colour codes are used only when standard output is a terminal, so redirected output stays
  // plain text.
  TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) {
        // Repetitions can fail one after another under the same name; only the first failure
        // writes an error row.
        if (failed_.insert(name).second) {
          rows_[Order(run, 0)] = "| " + name + " | " + run.error_message + " | | | | |";
        }
        continue;
      }
      const bool repeated = run.repetitions > 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // With repetitions, everything but the median is skipped, including the single runs; without
      // them, aggregates are skipped. Either way one run supplies the row.
      if (repeated ? !median : run.run_type == Run::RT_Aggregate) continue;
      rows_[Order(run, 0)] = Row(run);
      double stretch = 0;
      if (Counter(run, "stretch_ratio", &stretch)) rows_[Order(run, 1)] = StretchRow(run, stretch);
    }
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    for (const auto& [order, row] : rows_) rows.push_back(row);
    return rows;
  }
  const std::map<std::string, Figures>& figures() const { return figures_; }

 private:
  // Where a row goes: after the rows of the benchmarks registered before, `sub` 1 right after the
  // benchmark's own row.
  static std::tuple<int64_t, int64_t, int> Order(const Run& run, int sub) {
    // Tuples compare from left to right, so (2, 0, 1), a stretch row, sorts after (2, 0, 0) and
    // before (2, 1, 0).
    return {run.family_index, run.per_family_instance_index, sub};
  }

  static std::string StretchRow(const Run& run, double ratio) {
    double plain = 0;
    double goal = 0;
    Counter(run, "stretch_s", &plain);
    Counter(run, "stretch_goal", &goal);
    // The adjusted time is in the run's own unit; dividing by the units per second gives seconds,
    // so 250 ms becomes 250 / 1000 = 0.25.
    const double ours = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    return TableRow(run.run_name.function_name + " ÷ plain read (stretch)", FormatSeconds(ours),
                    FormatSeconds(plain), ratio, goal);
  }

  // Leaves `*value` untouched when the counter is absent, so what the caller put there beforehand
  // serves as the default.
  static bool Counter(const Run& run, const char* key, double* value) {
    const auto it = run.counters.find(key);
    if (it == run.counters.end()) return false;
    *value = it->second.value;
    return true;
  }

  std::string Row(const Run& run) {
    const std::string name = run.run_name.function_name;
    double value = 0;
    std::string ours;
    std::string limit;
    // The peak_MB counter marks a memory benchmark. It gets a row but no entry in `figures_`, so
    // derived rows cannot draw on it.
    if (Counter(run, "peak_MB", &value)) {
      ours = Format("%.1f MB", value);
      if (Counter(run, "allowed_MB", &value)) limit = Format("%.1f MB", value);
    } else {
      Figures& figures = figures_[name];
      figures.ours_s = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      ours = FormatSeconds(figures.ours_s);
      if (Counter(run, "bytes_per_second", &value)) ours += " (" + FormatRate(value) + ")";
      if (Counter(run, "limit_s", &figures.limit_s)) limit = FormatSeconds(figures.limit_s);
      if (Counter(run, "limit_bytes_per_second", &value)) limit += " (" + FormatRate(value) + ")";
      Counter(run, "ratio", &figures.ratio);
    }
    // Starts at -1 because 0 is a ratio that can be reported; a negative value tells TableRow to
    // leave the cell blank.
    double ratio = -1;
    Counter(run, "ratio", &ratio);
    double goal = 0;
    double below = 0;
    Counter(run, "goal", &goal);
    return TableRow(name, ours, limit, ratio, goal,
                    Counter(run, "goal_below", &below) && below != 0);
  }

  std::map<std::tuple<int64_t, int64_t, int>, std::string> rows_;
  std::map<std::string, Figures> figures_;
  std::set<std::string> failed_;
};

}  // namespace

std::string FormatSeconds(double seconds) {
  auto three = [](double v, const char* unit) {
    const char* format = v >= 100 ? "%.0f %s" : v >= 10 ? "%.1f %s" : "%.2f %s";
    char text[64];
    std::snprintf(text, sizeof text, format, v, unit);
    return std::string(text);
  };
  if (seconds < 1e-3) return three(seconds * 1e6, "µs");
  if (seconds < 1) return three(seconds * 1e3, "ms");
  return three(seconds, "s");
}

// The verdict needs both a goal and a ratio; otherwise the goal shows a dash and the last cell
// stays empty. It compares the unrounded ratio, so 1.304 against a goal of 1.3 prints as 1.30 yet
// is not met. A ratio equal to the goal passes unless `strictly_below` is set.
std::string TableRow(const std::string& name, const std::string& ours, const std::string& limit,
                     double ratio, double goal, bool strictly_below) {
  const bool has_ratio = ratio >= 0;
  std::string goal_text = "—";
  std::string met;
  if (goal > 0 && has_ratio) {
    goal_text = Format(strictly_below ? "< %.2f" : "≤ %.2f", goal);
    met = (strictly_below ? ratio < goal : ratio <= goal) ? "yes" : "**no**";
  }
  return "| " + name + " | " + ours + " | " + limit + " | " +
         (has_ratio ? Format("%.2f", ratio) : "") + " | " + goal_text + " | " + met + " |";
}

int RunBenchmarks(int argc, char** argv, const char* title, const DerivedRows& derived) {
  std::string table_file;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    constexpr char kTableFlag[] = "--morvale_table=";
    // The array size counts the terminating null, hence the - 1: only the prefix is compared, and
    // the text after "=" becomes the file name. If the flag is repeated, the last one wins.
    if (std::strncmp(argv[i], kTableFlag, sizeof kTableFlag - 1) == 0) {
      table_file = argv[i] + sizeof kTableFlag - 1;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  // Keeps the list null-terminated as argv is; `count` was taken before, so it leaves the null
  // out.
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Our own flag is already gone from the list, since it would be rejected here. Any other unknown
  // argument ends the program with status 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<std::string> rows = reporter.rows();
  // An empty function tests false, so programs without derived rows skip this. Derived rows follow
  // all measured ones.
  if (derived) {
    for (std::string& row : derived(reporter.figures())) rows.push_back(std::move(row));
  }
  if (!table_file.empty()) {
    // Appending lets several programs build up one file, each under its own heading; the leading
    // newline separates it from the table before.
    std::ofstream out(table_file, std::ios::app);
    out << "\n### " << title << "\n\n"
        << "| Benchmark | Ours | Limit | Ratio | Goal | Met |\n"
        << "|---|---|---|---|---|---|\n";
    for (const std::string& row : rows) out << row << "\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", table_file.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace morvale::bench
