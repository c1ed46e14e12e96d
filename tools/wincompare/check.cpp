// The comparison test: runs each case script through the Windows driver under wine (a fresh prefix,
// one wine process per script) and through our Linux twin, and compares their result lines, leaving
// out the differences listed in KNOWN-DIFFERENCES.md. Exits 0 on a match, 1 on any mismatch, error
// line or stale listed entry, and when the driver, the twin or wine is missing.
// Usage: wincompare_check --driver EXE --twin EXE --wine-prefix SCRIPT --known MD SCRIPT...
// Run it with the settings of scripts/wine-env in the environment (ctest does).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "tools/wincompare/compare.h"
#include "tools/wincompare/process.h"

namespace morvale::wincompare {
namespace {

namespace fs = std::filesystem;

constexpr int kPrefixSeconds = 240;
constexpr int kScriptSeconds = 300;

struct Options {
  std::string driver, twin, prefix_script, known;
  std::vector<std::string> scripts;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* value = a == "--driver"        ? &o->driver
                         : a == "--twin"        ? &o->twin
                         : a == "--wine-prefix" ? &o->prefix_script
                         : a == "--known"       ? &o->known
                                                : nullptr;
    if (value == nullptr) {
      o->scripts.push_back(a);
    } else if (++i < argc) {
      *value = argv[i];
    } else {
      return false;
    }
  }
  return !o->prefix_script.empty() && !o->known.empty() && !o->scripts.empty();
}

std::string WindowsForm(const fs::path& path, const std::string& drive) {
  std::string text = drive + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

constexpr int kDriverCrashed = 3;  // the driver's exit code after a call crashed

// Runs one program and says why it failed, or "" when it ran and exited with 0, 1 (a case line
// gave an error, which the comparison reports) or `also_accepted`; *exit_code gets its status.
std::string Run(const std::vector<std::string>& argv, const std::string& input, const fs::path& out,
                const fs::path& err, int seconds, int also_accepted = 0, int* exit_code = nullptr) {
  const ProcessResult r = RunProcess(argv, input, out.string(), err.string(), seconds);
  if (exit_code) *exit_code = r.exit_code;
  std::string why = r.error;
  if (r.timed_out) why = argv[0] + " ran past " + std::to_string(seconds) + " s and was killed";
  if (why.empty() && r.exit_code != 0 && r.exit_code != 1 && r.exit_code != also_accepted) {
    why = argv[0] + " exited with " + std::to_string(r.exit_code);
  }
  if (!why.empty()) why += "\n" + testing::ReadFileBytes(err);
  return why;
}

// The names of the script's cases in order.
std::vector<std::string> CaseNames(const std::string& script) {
  std::vector<std::string> names;
  for (const Result& line : ParseResults(script)) {
    if (line.key == "case") names.push_back(line.value);
  }
  return names;
}

// Runs the driver over one script under wine. After a call that crashes (its line is
// "<key> crash <code>") a new run goes on from the next case. Returns why it failed, or "".
std::string RunDriver(const std::string& wine, const std::string& driver, const std::string& script,
                      const std::vector<std::string>& names, const fs::path& base,
                      const fs::path& stem, std::string* output) {
  for (size_t first = 1, run = 1;; ++run) {
    const fs::path out = stem.string() + "-" + std::to_string(run) + ".out";
    const fs::path err = stem.string() + "-" + std::to_string(run) + ".err";
    int exit_code = 0;
    std::string why = Run({wine, driver, WindowsForm(base, "Z:"), std::to_string(first)}, script,
                          out, err, kScriptSeconds, kDriverCrashed, &exit_code);
    if (!why.empty()) return why;
    const std::string text = testing::ReadFileBytes(out);
    *output += text;
    if (exit_code != kDriverCrashed) return {};
    const auto lines = ParseResults(text);
    const std::string key = lines.empty() ? "" : lines.back().key;
    const std::string name = key.substr(0, key.rfind(':'));
    size_t index = 0;
    while (index < names.size() && names[index] != name) ++index;
    if (lines.empty() || lines.back().value.rfind("crash", 0) != 0 || index + 1 < first ||
        index >= names.size()) {
      return "the driver crashed outside a case";
    }
    first = index + 2;
    if (first > names.size()) return {};
  }
}

// Stops the wine server of our prefix when the run ends, whichever way it ends.
struct WineServer {
  std::string program;
  fs::path log;
  ~WineServer() { RunProcess({program, "-k"}, "", log.string(), log.string(), 30); }
};

// The lines of the case named `name` in `script`, for the report.
std::string CaseBlock(const std::string& script, const std::string& name) {
  const size_t at = script.find("case " + name + "\n");
  if (at == std::string::npos) return {};
  const size_t end = script.find("\ncase ", at);
  return script.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

bool IsSweepKey(const std::string& key) {
  return key.rfind("w2m:", 0) == 0 || key.rfind("m2w:", 0) == 0;
}

// The name of the case a result key belongs to ("name:index" -> "name").
std::string CaseOf(const std::string& key) { return key.substr(0, key.rfind(':')); }

// The programs the comparison runs, found before anything starts.
struct Programs {
  std::string wine, wineserver;
};

// Says what is missing of the driver, the twin and wine, or "" when all are there. *programs gets
// wine's two programs.
std::string FindPrograms(const Options& o, Programs* programs) {
  if (o.driver.empty() || !fs::exists(o.driver))
    return "the Windows driver " + o.driver + " is missing";
  if (o.twin.empty() || !fs::exists(o.twin)) return "the Linux twin " + o.twin + " is missing";
  programs->wine = FindInPath("wine");
  programs->wineserver = FindInPath("wineserver");
  if (programs->wine.empty() || programs->wineserver.empty()) {
    return "wine (wine, wineserver) is not installed";
  }
  return {};
}

// Points wine at a new prefix in `work`, with wineserver's socket folder there too (it leaves it
// behind otherwise) and no display, and makes the prefix, whose server the script keeps running
// (ended by the WineServer of Main). The other settings (quiet, code page 932)
// come from scripts/wine-env, under which the test runs. Returns why it failed, or "".
std::string MakePrefix(const Options& o, const fs::path& work) {
  const fs::path prefix = work / "prefix";
  setenv("WINEPREFIX", prefix.c_str(), 1);
  unsetenv("DISPLAY");
  const fs::path tmp = work / "tmp";
  fs::create_directory(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  // The prefix script also keeps its server running, which the drivers then start fast on.
  std::string why = Run({o.prefix_script, "--serve", prefix.string()}, "", work / "prefix.out",
                        work / "wine.log", kPrefixSeconds);
  if (!why.empty()) return "cannot make the wine prefix: " + why;
  return {};
}

// What the scripts compared so far add up to.
struct Tally {
  size_t cases = 0, sweep_units = 0;
  std::map<std::string, std::string> blocks;  // case name -> its lines, for the report
};

// Runs script number `n` (from 1) through the driver under wine and through the twin, adds their
// results to `comparison` and counts them in `tally`. Returns why it could not, or "".
std::string CompareScript(const Options& o, size_t n, const fs::path& work,
                          const Programs& programs, Comparison* comparison, Tally* tally) {
  const std::string& path = o.scripts[n - 1];
  const std::string script = testing::ReadFileBytes(path);
  const std::string id = std::to_string(n);
  const fs::path win = work / ("win" + id), ours = work / ("lin" + id);
  fs::create_directory(win);
  fs::create_directory(ours);
  const std::vector<std::string> names = CaseNames(script);
  if (std::set<std::string>(names.begin(), names.end()).size() != names.size()) {
    return path + " names a case twice";
  }
  std::string wine_output;
  if (std::string why = RunDriver(programs.wine, o.driver, path, names, win, win, &wine_output);
      !why.empty()) {
    return "the Windows driver on " + path + ": " + why;
  }
  const fs::path our_output = work / ("lin" + id + ".out");
  if (std::string why = Run({o.twin, WindowsForm(ours, "")}, path, our_output,
                            work / ("lin" + id + ".err"), kScriptSeconds);
      !why.empty()) {
    return "the Linux twin on " + path + ": " + why;
  }
  const auto wine_results = ParseResults(wine_output);
  std::set<std::string> case_names;
  for (const Result& r : wine_results) {
    if (IsSweepKey(r.key)) {
      ++tally->sweep_units;
    } else if (const std::string name = CaseOf(r.key); case_names.insert(name).second) {
      tally->blocks[name] = CaseBlock(script, name);
    }
  }
  tally->cases += case_names.size();
  comparison->Add(wine_results, ParseResults(testing::ReadFileBytes(our_output)));
  return {};
}

// Prints the unlisted mismatches: those of the cases grouped by case, in the order the cases
// first differ, each group after the case's lines; then those of the codec sweeps.
void PrintMismatches(const Comparison& comparison, const Tally& tally) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<Mismatch>> by_case;
  std::vector<Mismatch> sweep;
  for (const Mismatch& m : comparison.unlisted()) {
    if (IsSweepKey(m.key)) {
      sweep.push_back(m);
      continue;
    }
    const std::string name = CaseOf(m.key);
    if (!by_case.count(name)) order.push_back(name);
    by_case[name].push_back(m);
  }
  for (const std::string& name : order) {
    const auto block_at = tally.blocks.find(name);
    std::string block = block_at == tally.blocks.end() ? "" : block_at->second;
    while (!block.empty() && block.back() == '\n') block.pop_back();
    std::printf("\nMISMATCH in case %s:\n%s\n\n", name.c_str(), block.c_str());
    for (const std::string& line : Describe(by_case[name])) std::printf("%s\n", line.c_str());
  }
  for (const std::string& line : Describe(sweep)) std::printf("MISMATCH %s\n", line.c_str());
}

// Prints the figures, the listed differences seen, every unlisted mismatch, error line and stale
// listed entry, and PASSED or FAILED. Returns true when nothing but listed differences was seen.
bool Report(const Options& o, const Comparison& comparison, const Tally& tally) {
  std::printf(
      "%zu scripts, %zu cases, %zu codec inputs; %zu results matched, %zu listed "
      "differences seen, %zu unlisted mismatches\n",
      o.scripts.size(), tally.cases, tally.sweep_units, comparison.compared(),
      comparison.listed().size(), comparison.unlisted().size());
  for (const std::string& line : Describe(comparison.listed()))
    std::printf("listed: %s\n", line.c_str());
  PrintMismatches(comparison, tally);
  for (const Result& e : comparison.errors()) {
    std::printf("ERROR %s %s\n", e.key.c_str(), e.value.c_str());
  }
  for (const std::string& s : comparison.Stale()) {
    std::printf("STALE listed difference %s: it no longer differs (or names no result)\n",
                s.c_str());
  }
  const bool ok =
      comparison.unlisted().empty() && comparison.errors().empty() && comparison.Stale().empty();
  std::printf("%s\n", ok ? "PASSED" : "FAILED");
  return ok;
}

int Fail(const std::string& why) {
  std::printf("FAILED: %s\n", why.c_str());
  return 1;
}

int Main(const Options& o) {
  Programs programs;
  if (std::string why = FindPrograms(o, &programs); !why.empty()) return Fail(why);
  testing::TempDir work;
  WineServer server{programs.wineserver, work.path() / "wineserver.log"};
  if (std::string why = MakePrefix(o, work.path()); !why.empty()) return Fail(why);

  Comparison comparison(ParseListed(testing::ReadFileBytes(o.known)));
  Tally tally;
  for (size_t n = 1; n <= o.scripts.size(); ++n) {
    if (std::string why = CompareScript(o, n, work.path(), programs, &comparison, &tally);
        !why.empty()) {
      return Fail(why);
    }
  }
  return Report(o, comparison, tally) ? 0 : 1;
}

}  // namespace
}  // namespace morvale::wincompare

int main(int argc, char** argv) {
  morvale::wincompare::Options options;
  if (!morvale::wincompare::ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: wincompare_check --driver EXE --twin EXE --wine-prefix SCRIPT --known MD "
                 "SCRIPT...\n");
    return 2;
  }
  return morvale::wincompare::Main(options);
}
