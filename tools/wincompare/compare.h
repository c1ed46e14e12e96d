// Compares the result lines of the Windows driver (under wine) with those of our Linux twin,
// leaving out the listed differences, and words the mismatches for the report.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::wincompare {

// One result line, "<key> <value>": the key is "<case>:<n>" for a case's n-th result, "w2m:HHHH"
// or "m2w:HH…" for one input of a codec sweep.
struct Result {
  std::string key;
  std::string value;
};

// The result lines of `text`; a line without a blank has an empty value.
std::vector<Result> ParseResults(std::string_view text);

// One listed difference: `entry` is a case name (all its results), one result ("read.x:2"), a range
// of a case's results ("read.x:2-5"), a sweep key ("w2m:2014") or a range of sweep keys of one
// width ("m2w:8540-86FF"); `reason` says why the rules win.
struct Listed {
  std::string entry;
  std::string reason;
};

// The markdown list items that start with back-quoted entries: "- `entry` `entry` — reason".
std::vector<Listed> ParseListed(std::string_view markdown);
// True when `entry` covers the result key `key`.
bool Covers(std::string_view entry, std::string_view key);

// A result that differs; a side that gave no line for the key shows "(missing)".
struct Mismatch {
  std::string key;
  std::string wine;
  std::string ours;
};

// Collects the comparison of one or more pairs of outputs against one list of differences.
class Comparison {
 public:
  explicit Comparison(std::vector<Listed> listed) : listed_(std::move(listed)) {}

  // Compares the lines of one script run on both sides, key by key in wine's order, then ours.
  void Add(const std::vector<Result>& wine, const std::vector<Result>& ours);

  size_t compared() const { return compared_; }
  const std::vector<Mismatch>& unlisted() const { return unlisted_; }
  const std::vector<Mismatch>& listed() const { return listed_mismatches_; }
  // Error lines of either side (a malformed case or a failed set-up), which never count as a match.
  const std::vector<Result>& errors() const { return errors_; }
  // The listed entries that covered no mismatch: the list must be kept exact.
  std::vector<std::string> Stale() const;

 private:
  const Listed* Cover(const std::string& key);

  std::vector<Listed> listed_;
  std::map<std::string, size_t> used_;
  size_t compared_ = 0;
  std::vector<Mismatch> unlisted_;
  std::vector<Mismatch> listed_mismatches_;
  std::vector<Result> errors_;
};

// Report lines: sweep mismatches of consecutive keys merged into ranges "w2m:2014-2016 (3) ...",
// showing the first of each; case mismatches one a line, buffers also shown as escaped text.
std::vector<std::string> Describe(const std::vector<Mismatch>& mismatches);

}  // namespace morvale::wincompare
