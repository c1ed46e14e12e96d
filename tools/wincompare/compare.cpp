/*
 * Turns driver output into keyed results and a markdown list into listed differences, then sorts
 * what differs by whether the list covers it. Add pairs the two sides by key and hands each
 * mismatch to Cover, which asks Covers and counts the entry it used. Stale reads those counts, so
 * it is complete only after the last Add. Describe words a finished mismatch list, and shares
 * SweepKey with Covers so that both agree on what a sweep key is.
 */
#include "tools/wincompare/compare.h"

#include <cstdio>
#include <cstdlib>

namespace morvale::wincompare {
namespace {

constexpr std::string_view kMissing = "(missing)";

bool IsError(const std::string& value) { return value.rfind("error", 0) == 0; }

// A sweep key "w2m:HHHH" split into its prefix "w2m:", its digit count and value; false otherwise.
bool SweepKey(std::string_view key, std::string_view* prefix, size_t* width, unsigned long* value) {
  if (key.size() < 5 || (key.substr(0, 4) != "w2m:" && key.substr(0, 4) != "m2w:")) return false;
  const std::string digits(key.substr(4));
  char* end = nullptr;
  *value = std::strtoul(digits.c_str(), &end, 16);
  // A stray character stops strtoul early, so "w2m:2014-2016" is not itself a sweep key. On this
  // failure *value is already overwritten, while *prefix and *width are set only on success.
  if (end != digits.c_str() + digits.size()) return false;
  *prefix = key.substr(0, 4);
  *width = digits.size();
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "gets ret=3 buf=616200" -> the same with ` "ab\0"` after the hex, for reading.
std::string WithText(const std::string& value) {
  const size_t at = value.find("buf=");
  if (at == std::string::npos) return value;
  size_t end = at + 4;
  std::string text;
  // Stops at the first pair that is not two upper-case hex digits, so whatever follows the buffer,
  // an odd last digit included, stays outside the quotes.
  for (; end + 1 < value.size() && HexValue(value[end]) >= 0 && HexValue(value[end + 1]) >= 0;
       end += 2) {
    const int b = HexValue(value[end]) * 16 + HexValue(value[end + 1]);
    char escaped[8];
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      text.push_back(static_cast<char>(b));
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      text += escaped;
    }
  }
  return value.substr(0, end) + " \"" + text + "\"" + value.substr(end);
}

}  // namespace

std::vector<Result> ParseResults(std::string_view text) {
  std::vector<Result> results;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    results.push_back({std::string(line.substr(0, blank)),
                       blank == std::string_view::npos ? "" : std::string(line.substr(blank + 1))});
  }
  return results;
}

std::vector<Listed> ParseListed(std::string_view markdown) {
  std::vector<Listed> listed;
  // An indented item has its first blank at position 0 and so an empty key, which is how nested
  // items get skipped.
  for (const Result& line : ParseResults(markdown)) {
    // ParseResults split at the first blank: "-" then "`entry` `entry` — reason".
    if (line.key != "-") continue;
    std::vector<std::string> entries;
    size_t at = 0;
    while (at < line.value.size() && line.value[at] == '`') {
      const size_t close = line.value.find('`', at + 1);
      if (close == std::string::npos) break;
      if (close > at + 1) entries.push_back(line.value.substr(at + 1, close - at - 1));
      at = line.value.find_first_not_of(" ,", close + 1);
      if (at == std::string::npos) at = line.value.size();
    }
    const size_t start = line.value.find_first_not_of(" -—:", at);
    const std::string reason = start == std::string::npos ? "" : line.value.substr(start);
    for (const std::string& entry : entries) listed.push_back({entry, reason});
  }
  return listed;
}

bool Covers(std::string_view entry, std::string_view key) {
  const size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos) {
    return key.size() > entry.size() && key.substr(0, entry.size()) == entry &&
           key[entry.size()] == ':';
  }
  // Searched only after the colon, so a dash inside a case name does not make a range.
  const size_t dash = entry.find('-', colon);
  if (dash == std::string_view::npos) return entry == key;
  // A range: of sweep inputs in hex digits of one width, or of a case's result numbers.
  std::string_view prefix, high_prefix, key_prefix;
  size_t width = 0, high_width = 0, key_width = 0;
  unsigned long low = 0, high = 0, value = 0;
  const std::string high_key =
      std::string(entry.substr(0, colon + 1)) + std::string(entry.substr(dash + 1));
  // The low end decides the kind of range. For "m2w:80-A0" the key "m2w:9F" passes as 0x80 <= 0x9F
  // <= 0xA0, while "m2w:009F" has the same value but four digits and fails.
  if (SweepKey(entry.substr(0, dash), &prefix, &width, &low)) {
    return SweepKey(high_key, &high_prefix, &high_width, &high) && high_width == width &&
           SweepKey(key, &key_prefix, &key_width, &value) && key_prefix == prefix &&
           key_width == width && low <= value && value <= high;
  }
  if (key.size() <= colon || key.substr(0, colon + 1) != entry.substr(0, colon + 1)) return false;
  const auto number = [](std::string_view digits, unsigned long* out) {
    const std::string text(digits);
    char* end = nullptr;
    *out = std::strtoul(text.c_str(), &end, 10);
    // strtoul turns an empty string into 0 with end at its start, so it takes the empty check to
    // refuse an open range such as "read.x:2-".
    return !text.empty() && end == text.c_str() + text.size();
  };
  // Compared as numbers, so "read.x:2-10" covers "read.x:9", which text order would leave out.
  return number(entry.substr(colon + 1, dash - colon - 1), &low) &&
         number(entry.substr(dash + 1), &high) && number(key.substr(colon + 1), &value) &&
         low <= value && value <= high;
}

// The first covering entry in list order takes the mismatch. A later entry that covers only the
// same keys stays uncounted and is named by Stale. Counts go by the entry's text, so two equal
// entries share one.
const Listed* Comparison::Cover(const std::string& key) {
  for (const Listed& l : listed_) {
    if (Covers(l.entry, key)) {
      ++used_[l.entry];
      return &l;
    }
  }
  return nullptr;
}

void Comparison::Add(const std::vector<Result>& wine, const std::vector<Result>& ours) {
  std::map<std::string, const std::string*> our_values;
  for (const Result& r : ours) {
    if (IsError(r.value)) errors_.push_back({"ours " + r.key, r.value});
    // Keeps the first value when a key comes twice. The pointers lead into `ours` and are used
    // only during this call.
    our_values.emplace(r.key, &r.value);
  }
  std::map<std::string, bool> seen;
  auto record = [this](const std::string& key, const std::string& theirs, const std::string& mine) {
    // Equal results return before Cover, so an entry whose results all match is not counted and
    // shows up in Stale.
    if (theirs == mine) {
      ++compared_;
      return;
    }
    (Cover(key) ? listed_mismatches_ : unlisted_).push_back({key, theirs, mine});
  };
  for (const Result& r : wine) {
    if (IsError(r.value)) errors_.push_back({"wine " + r.key, r.value});
    seen[r.key] = true;
    const auto it = our_values.find(r.key);
    record(r.key, r.value, it == our_values.end() ? std::string(kMissing) : *it->second);
  }
  // Runs after wine's loop because `seen` must be complete to leave just the keys that wine did
  // not give.
  for (const Result& r : ours) {
    if (!seen.count(r.key)) record(r.key, std::string(kMissing), r.value);
  }
}

std::vector<std::string> Comparison::Stale() const {
  std::vector<std::string> stale;
  for (const Listed& l : listed_) {
    if (!used_.count(l.entry)) stale.push_back(l.entry);
  }
  return stale;
}

std::vector<std::string> Describe(const std::vector<Mismatch>& mismatches) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < mismatches.size();) {
    const Mismatch& first = mismatches[i];
    std::string_view prefix;
    size_t width = 0;
    unsigned long value = 0;
    if (!SweepKey(first.key, &prefix, &width, &value)) {
      lines.push_back(first.key + "\n    wine: " + WithText(first.wine) +
                      "\n    ours: " + WithText(first.ours));
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Extends the run while the key value grows by one a step. From 2014, offset 1 must be 2015
    // and offset 2 must be 2016; a 2018 at offset 3 is not 2017 and starts the next run. Only
    // neighbours in the list can join, and their results may differ.
    for (std::string_view p; j < mismatches.size(); ++j) {
      size_t w = 0;
      unsigned long v = 0;
      if (!SweepKey(mismatches[j].key, &p, &w, &v) || p != prefix || w != width ||
          v != value + (j - i)) {
        break;
      }
    }
    const Mismatch& last = mismatches[j - 1];
    std::string line = first.key;
    if (j - i > 1) {
      line += "-" + last.key.substr(4) + " (" + std::to_string(j - i) + ")";
    }
    line += ": wine " + first.wine + ", ours " + first.ours;
    if (j - i > 1)
      line += " ... " + last.key.substr(4) + ": wine " + last.wine + ", ours " + last.ours;
    lines.push_back(line);
    i = j;
  }
  return lines;
}

}  // namespace morvale::wincompare
