// What every benchmark program shares: timing one side of a comparison, the counters that put our
// figure beside its limit, and a main that can also write the medians as Markdown table rows.
//
// A comparison benchmark runs our code and its limit in the same iteration, on the same input, and
// reports our time as the benchmark's (manual) time, with the counters:
//   limit_s  the limit's time per iteration, in seconds
//   ratio    our time / the limit's time over all iterations
//   goal     the largest ratio the goal allows (absent when no goal applies); goal_below = 1
//            when the ratio must stay strictly below it
// and, for a read that is also held against a second, lower limit (its stretch goal):
//   stretch_s, stretch_ratio, stretch_goal  the same for that limit; the table shows it as a
//            second row, named after the first with " ÷ plain read (stretch)"
// A memory benchmark reports peak_MB and allowed_MB instead of the two times.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace morvale::bench {

// Seconds that fn() takes.
template <typename Fn>
double Seconds(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<Fn>(fn)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sums both sides over a benchmark's iterations and sets the counters above at the end.
class Comparison {
 public:
  explicit Comparison(benchmark::State& state) : state_(state) {}
  // Records one iteration: our time becomes the iteration's time.
  void Add(double ours, double limit) {
    state_.SetIterationTime(ours);
    ours_ += ours;
    limit_ += limit;
  }
  // Runs both sides as one iteration, each returning the seconds it measured, in turns: the side
  // that went first in the last iteration goes second, so that neither always meets the cache the
  // other left warm.
  template <typename Ours, typename Limit>
  void AddInTurn(Ours&& ours, Limit&& limit) {
    double ours_s = 0;
    double limit_s = 0;
    if (ours_first_) {
      ours_s = ours();
      limit_s = limit();
    } else {
      limit_s = limit();
      ours_s = ours();
    }
    ours_first_ = !ours_first_;
    Add(ours_s, limit_s);
  }
  // Sets limit_s and ratio, and goal when `goal` > 0.
  void Finish(double goal, bool strictly_below = false);
  // Sets the stretch counters for a second limit that took `total_s` over all iterations, and
  // stretch_goal when `goal` > 0.
  void FinishStretch(double total_s, double goal);

 private:
  benchmark::State& state_;
  double ours_ = 0;
  double limit_ = 0;
  bool ours_first_ = true;
};

// One comparison's figures as the table shows them: the median repetition's, or its one run.
struct Figures {
  double ours_s = 0;   // our time per iteration
  double limit_s = 0;  // the limit's
  double ratio = 0;
};

// One Markdown table row: | name | ours | limit | ratio | goal | met |. `goal` <= 0: no goal.
std::string TableRow(const std::string& name, const std::string& ours, const std::string& limit,
                     double ratio, double goal, bool strictly_below = false);

// Seconds with three significant digits in the unit that suits them ("4.21 ms").
std::string FormatSeconds(double seconds);

// Rows computed from the figures of several benchmarks (by name) once all have run.
using DerivedRows = std::function<std::vector<std::string>(const std::map<std::string, Figures>&)>;

// Runs the registered benchmarks. Besides Google Benchmark's own flags it takes
// --morvale_table=FILE: append one Markdown row per benchmark (its medians when repeated), then the
// rows that `derived` makes, to FILE, under a heading `title`. Returns the process exit status.
int RunBenchmarks(int argc, char** argv, const char* title, const DerivedRows& derived = {});

}  // namespace morvale::bench
