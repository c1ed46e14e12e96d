/*
 * Feeds a script line by line into a Run, which splits each line into words, keeps the current
 * case and turns an operation into a backend call and, where it has a result, one keyed output
 * line. Line handles `case` and `sweep` itself and passes the rest to Operation, which sends the
 * two buffered reads on to Buffered. A `case` line must come before such operations, since it sets
 * the folder that file words resolve against and restarts the result numbers. Failures come back
 * as a reason string that Line writes out as an error line, and the run then goes on.
 */
#include "tools/wincompare/runner.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "tools/wincompare/script.h"

namespace morvale::wincompare {
namespace {

constexpr unsigned char kFill = 0xCC;  // what a buffer holds before a call
constexpr uint32_t kGuard = 8;         // bytes past nSize that a call must leave alone
constexpr long long kMaxSize = 1 << 20;

// `digits` is a minimum width: 0x2A with 4 gives 002A, but 0x10000 with 4 gives 10000.
std::string HexNumber(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The pointer leads into the Arg's own string, so the Arg must outlive its use. A temporary from
// FileName inside a call's argument list lasts until that call returns.
const char* Ptr(const Arg& arg) { return arg.null ? nullptr : arg.bytes.c_str(); }

// The runner's state across lines: the current case, its folder and the count of its results.
class Run {
 public:
  Run(const std::string& base, Backend& backend, std::ostream& out, int first_case)
      : base_(base), backend_(backend), out_(out), first_case_(first_case) {}

  void Line(int number, std::string_view line);
  int errors() const { return errors_; }

 private:
  // Tells the backend the key of the result the next operation gives.
  void Announce() { backend_.Starting(case_ + ':' + std::to_string(results_ + 1)); }
  // Raises the count before printing, so the number matches the one Announce gave. An operation
  // that fails after Announce uses up no number, and the next one announces the same key again.
  void Result(const std::string& text) {
    out_ << case_ << ':' << ++results_ << ' ' << text << '\n';
  }
  // Keyed by script line, so an error leaves the result numbers alone.
  void Error(int number, const std::string& why) {
    out_ << (case_.empty() ? "-" : case_) << ":L" << number << " error " << why << '\n';
    ++errors_;
  }
  // A file word: "~" is null, "./x" stays relative, "^x" is passed as it stands, anything else
  // is taken under the case's folder. "/" becomes "\" (never a second byte of code page 932).
  Arg FileName(const Arg& arg) const;
  bool Operation(const std::vector<Arg>& args, std::string* why);
  bool Buffered(bool section_call, const std::vector<Arg>& args, std::string* why);
  void Sweep(const std::string& which);

  std::string base_;
  Backend& backend_;
  std::ostream& out_;
  std::string case_;
  std::string folder_;
  int first_case_;
  // Counts passed-over cases too, so a case keeps its folder number when a run starts later in the
  // script.
  int cases_ = 0;
  bool skipping_ = false;
  int results_ = 0;
  int errors_ = 0;
};

Arg Run::FileName(const Arg& arg) const {
  if (arg.null) return arg;
  Arg name = arg;
  // The prefixes are tested while "/" is still unchanged, so "./x" is relative but ".\x" goes
  // under the folder. An empty word becomes the folder with a trailing backslash.
  if (!name.bytes.empty() && name.bytes[0] == '^') {
    name.bytes.erase(0, 1);
  } else if (name.bytes.rfind("./", 0) != 0) {
    name.bytes = folder_ + "\\" + name.bytes;
  }
  std::replace(name.bytes.begin(), name.bytes.end(), '/', '\\');
  return name;
}

bool Run::Buffered(bool section_call, const std::vector<Arg>& args, std::string* why) {
  // Index of the size word, with args[0] the operation itself; the file word follows it. Operation
  // has checked the word count before this runs.
  const size_t size_at = section_call ? 2 : 4;
  long long size = 0;
  // Must come before the cast and the allocation: it keeps a negative or huge size from becoming a
  // wrong length.
  if (!ParseInteger(args[size_at], &size) || size < 0 || size > kMaxSize) {
    *why = "bad size";
    return false;
  }
  const auto n = static_cast<uint32_t>(size);
  // Even with size 0 there are 8 guard bytes, so the call gets a real buffer pointer.
  std::vector<char> buffer(n + kGuard, static_cast<char>(kFill));
  const Arg file = FileName(args[size_at + 1]);
  const uint32_t ret = section_call ? backend_.GetSection(Ptr(args[1]), buffer.data(), n, Ptr(file))
                                    : backend_.GetString(Ptr(args[1]), Ptr(args[2]), Ptr(args[3]),
                                                         buffer.data(), n, Ptr(file));
  const bool guard_kept = std::all_of(buffer.begin() + n, buffer.end(), [](char c) {
    return static_cast<unsigned char>(c) == kFill;
  });
  // Two bytes past the returned length show the terminator and what follows it. The sum is done in
  // 64 bits: in 32 bits a return of 4294967295 plus 2 would wrap to 1 and cut the output short.
  const size_t shown = std::min<uint64_t>(n, uint64_t{ret} + 2);
  Result(std::string(section_call ? "getsec" : "gets") + " ret=" + std::to_string(ret) + " buf=" +
         Hex(std::string_view(buffer.data(), shown)) + (guard_kept ? " guard=ok" : " guard=bad"));
  return true;
}

bool Run::Operation(const std::vector<Arg>& args, std::string* why) {
  const std::string& op = args[0].bytes;
  const size_t n = args.size();
  // `count` includes the operation word, the message leaves it out: `gets s k` has 3 words where 6
  // are needed and reports "takes 5 words".
  auto need = [&](size_t count) {
    if (n == count) return true;
    *why = op + " takes " + std::to_string(count - 1) + " words";
    return false;
  };
  // Set-up operations have no key. For the others the backend hears the key before its call
  // starts.
  if (op != "mkdir" && op != "rm" && op != "file") Announce();
  if (op == "mkdir" || op == "rm" || op == "exists") {
    if (!need(2)) return false;
    // These paths go as strings, not pointers, so `~` arrives here as an empty path.
    const std::string path = FileName(args[1]).bytes;
    if (op == "exists") {
      Result(std::string("exists=") + (backend_.FileExists(path) ? "1" : "0"));
      return true;
    }
    if (op == "mkdir" ? backend_.MakeFolder(path) : backend_.RemoveFile(path)) return true;
    *why = op + " failed";
    return false;
  }
  if (op == "file") {
    if (!need(3)) return false;
    if (backend_.WriteFileBytes(FileName(args[1]).bytes, args[2].bytes)) return true;
    *why = "cannot write the file";
    return false;
  }
  // The count check must stay on the left: Buffered indexes the words without looking at how many
  // there are.
  if (op == "gets") return need(6) && Buffered(false, args, why);
  if (op == "getsec") return need(4) && Buffered(true, args, why);
  if (op == "geti") {
    long long fallback = 0;
    if (!need(5)) return false;
    if (!ParseInteger(args[3], &fallback)) {
      *why = "bad default";
      return false;
    }
    const uint32_t ret = backend_.GetInt(Ptr(args[1]), Ptr(args[2]), static_cast<int32_t>(fallback),
                                         Ptr(FileName(args[4])));
    Result("geti ret=" + std::to_string(ret));
    return true;
  }
  if (op == "puts") {
    if (!need(5)) return false;
    const int32_t ret =
        backend_.WriteString(Ptr(args[1]), Ptr(args[2]), Ptr(args[3]), Ptr(FileName(args[4])));
    // Nonzero returns are folded to 1, so two sides that signal success with different values
    // still compare equal.
    Result(std::string("puts ret=") + (ret != 0 ? "1" : "0"));
    return true;
  }
  if (op == "putsec") {
    if (!need(4)) return false;
    // The list's own entries end in NUL; two more make sure it is closed.
    const std::string list = args[2].bytes + std::string(2, '\0');
    // `~` passes a null list, while "" passes a list of NULs only; the backend can tell them
    // apart.
    const int32_t ret = backend_.WriteSection(Ptr(args[1]), args[2].null ? nullptr : list.c_str(),
                                              Ptr(FileName(args[3])));
    Result(std::string("putsec ret=") + (ret != 0 ? "1" : "0"));
    return true;
  }
  if (op == "w2m") {
    if (!need(2)) return false;
    // The word's bytes are read in pairs: u"ab" is stored as 61 00 62 00 and becomes two units.
    Result("w2m " + Hex(backend_.ToAnsi(UnitsFromLe(args[1].bytes))));
    return true;
  }
  if (op == "m2w") {
    if (!need(2)) return false;
    Result("m2w " + HexUnits(backend_.FromAnsi(args[1].bytes)));
    return true;
  }
  *why = "unknown operation " + op;
  return false;
}

// Every BMP code unit alone, every surrogate in a pair, every single byte, every two-byte sequence.
void Run::Sweep(const std::string& which) {
  // Sweep lines are keyed by their input and bypass Result, so they leave the case's numbering
  // alone. The counter is wider than 16 bits because a char16_t would wrap at FFFF and never end
  // the loop.
  if (which == "w2m") {
    for (unsigned u = 0; u < 0x10000; ++u) {
      const char16_t unit = static_cast<char16_t>(u);
      out_ << "w2m:" << HexNumber(u, 4) << ' '
           << Hex(backend_.ToAnsi(std::u16string_view(&unit, 1))) << '\n';
    }
  } else if (which == "pairs") {
    // Every high surrogate before the first and last low; every other low after the first and
    // last high: each pair once.
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (unsigned h = 0xD800; h < 0xDC00; ++h)
      pairs.insert(pairs.end(), {{h, 0xDC00}, {h, 0xDFFF}});
    // Starts and stops one short of the ends, which the loop above covered: 1024 * 2 + 1022 * 2 =
    // 4092 pairs.
    for (unsigned l = 0xDC01; l < 0xDFFF; ++l)
      pairs.insert(pairs.end(), {{0xD800, l}, {0xDBFF, l}});
    for (const auto& [high, low] : pairs) {
      const char16_t pair[2] = {static_cast<char16_t>(high), static_cast<char16_t>(low)};
      out_ << "w2m:" << HexNumber(high, 4) << HexNumber(low, 4) << ' '
           << Hex(backend_.ToAnsi(std::u16string_view(pair, 2))) << '\n';
    }
  } else if (which == "m2w1") {
    for (unsigned b = 0; b < 0x100; ++b) {
      const char byte = static_cast<char>(b);
      out_ << "m2w:" << HexNumber(b, 2) << ' '
           << HexUnits(backend_.FromAnsi(std::string_view(&byte, 1))) << '\n';
    }
  } else {  // m2w2
    for (unsigned v = 0; v < 0x10000; ++v) {
      // The high half goes first: 0x8340 is sent as 83 40.
      const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
      out_ << "m2w:" << HexNumber(v, 4) << ' '
           << HexUnits(backend_.FromAnsi(std::string_view(bytes, 2))) << '\n';
    }
  }
}

void Run::Line(int number, std::string_view line) {
  // Comment lines are dropped before the split, so an unbalanced quote in one is no error.
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return;
  std::vector<Arg> args;
  std::string why;
  // Comes before the look at skipping_, so a malformed line is reported inside a passed-over case
  // too.
  if (!SplitLine(line, &args, &why)) return Error(number, why);
  const std::string& op = args[0].bytes;
  if (op == "case") {
    if (args.size() != 2 || args[1].bytes.empty()) return Error(number, "case takes a name");
    out_.flush();  // what ran so far survives a crash in the next case
    case_ = args[1].bytes;
    results_ = 0;
    // The count goes up before the comparison: with first_case 2 the first case gives 1 < 2 and is
    // passed over, the second gives 2 < 2 and runs.
    skipping_ = ++cases_ < first_case_;
    if (skipping_) return;
    folder_ = base_ + "\\c" + HexNumber(static_cast<unsigned>(cases_), 4);
    if (!backend_.MakeFolder(folder_) || !backend_.ChangeFolder(folder_)) {
      return Error(number, "cannot make the case's folder " + folder_);
    }
    return;
  }
  // Stands before the check for a case, so a sweep needs none. The kind is checked here because
  // Sweep takes an unknown name for m2w2.
  if (op == "sweep") {
    if (args.size() == 2 && (args[1].bytes == "w2m" || args[1].bytes == "pairs" ||
                             args[1].bytes == "m2w1" || args[1].bytes == "m2w2")) {
      return Sweep(args[1].bytes);
    }
    return Error(number, "sweep takes w2m, pairs, m2w1 or m2w2");
  }
  if (case_.empty()) return Error(number, "operation before the first case");
  if (skipping_) return;
  if (!Operation(args, &why)) Error(number, why);
}

}  // namespace

int RunScript(std::istream& in, const std::string& base, Backend& backend, std::ostream& out,
              int first_case) {
  Run run(base, backend, out, first_case);
  std::string line;
  // Blank and comment lines are counted too, so the L numbers match the script's own lines.
  for (int number = 1; std::getline(in, line); ++number) run.Line(number, line);
  out.flush();
  return run.errors();
}

}  // namespace morvale::wincompare
