/*
 * Drives RunScript with short scripts and a fake backend, then compares the output text and the
 * calls that reached the backend. RunText joins the two: it feeds the script from a string and
 * returns what was written. The fake touches no files; it logs calls as text and answers from
 * fields that a test sets before the run, so each expected line can be worked out from the script
 * and those fields. The tests cover file words, buffer dumps and guards, argument passing, errors,
 * restarts and sweeps.
 */
#include "tools/wincompare/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace morvale::wincompare {
namespace {

// Records what the runner hands over and answers from fields the test sets.
class FakeBackend : public Backend {
 public:
  // The set-up, file and profile calls in order, one string each; the two conversions are not
  // logged.
  std::vector<std::string> calls;
  std::vector<std::string> started;  // keys announced before the calls
  std::string answer;                // bytes a buffered read writes, even past nSize
  uint32_t ret = 0;                  // what the reads return
  int32_t write_ret = 1;             // what the writes return

  void Starting(const std::string& key) override { started.push_back(key); }
  bool MakeFolder(const std::string& p) override { return Log("mkdir " + p); }
  bool WriteFileBytes(const std::string& p, std::string_view b) override {
    return Log("file " + p + " " + std::string(b));
  }
  // Logs the call, then refuses, which gives the tests a set-up step that fails.
  bool RemoveFile(const std::string& p) override { return Log("rm " + p) && false; }
  bool FileExists(const std::string& p) override { return Log("exists " + p); }
  bool ChangeFolder(const std::string& p) override { return Log("cd " + p); }
  uint32_t GetString(const char* s, const char* k, const char* d, char* buffer, uint32_t size,
                     const char* f) override {
    Log("gets " + Text(s) + " " + Text(k) + " " + Text(d) + " " + std::to_string(size) + " " +
        Text(f));
    // Copies the whole answer whatever `size` says, so a test can reach into the guard. The answer
    // must fit in size + 8 bytes, the full length of the runner's buffer.
    std::memcpy(buffer, answer.data(), answer.size());
    return ret;
  }
  uint32_t GetInt(const char* s, const char* k, int32_t d, const char* f) override {
    Log("geti " + Text(s) + " " + Text(k) + " " + std::to_string(d) + " " + Text(f));
    return ret;
  }
  uint32_t GetSection(const char* s, char* buffer, uint32_t size, const char* f) override {
    Log("getsec " + Text(s) + " " + std::to_string(size) + " " + Text(f));
    std::memcpy(buffer, answer.data(), answer.size());
    return ret;
  }
  int32_t WriteString(const char* s, const char* k, const char* v, const char* f) override {
    Log("puts " + Text(s) + " " + Text(k) + " " + Text(v) + " " + Text(f));
    return write_ret;
  }
  int32_t WriteSection(const char* s, const char* list, const char* f) override {
    std::string entries = "~";
    if (list) {  // up to the double NUL, NULs shown as "|"
      entries.clear();
      // Stops only where two NULs meet: in a=1 NUL b=2 NUL NUL the first NUL has b after it and is
      // shown as "|", the second has a NUL after it and ends the loop. Reading p[1] relies on the
      // list being closed by two NULs.
      for (const char* p = list; *p || p[1]; ++p) entries += *p ? *p : '|';
    }
    Log("putsec " + Text(s) + " " + entries + " " + Text(f));
    return write_ret;
  }
  // One "a" per code unit, and below one U+30FB per byte, so the length of a result shows how much
  // input arrived.
  std::string ToAnsi(std::u16string_view text) override { return std::string(text.size(), 'a'); }
  std::u16string FromAnsi(std::string_view bytes) override {
    return std::u16string(bytes.size(), u'\u30FB');
  }

 private:
  // Keeps a null pointer apart from an empty string in the log.
  static std::string Text(const char* p) { return p ? p : "~"; }
  // Returns true so that a set-up method can log and succeed in one expression.
  bool Log(const std::string& call) {
    calls.push_back(call);
    return true;
  }
};

// The base is fixed to Z:\b, so the first case's folder is Z:\b\c0001. Pass `errors` only when the
// count matters.
std::string RunText(const std::string& script, FakeBackend& backend, int* errors = nullptr,
                    int first_case = 1) {
  std::istringstream in(script);
  std::ostringstream out;
  const int n = RunScript(in, "Z:\\b", backend, out, first_case);
  if (errors) *errors = n;
  return out.str();
}

// The quoted name starts with the bytes 83 5C, a single character in code page 932. Only the "/"
// after it is turned, which gives 83 5C 5C and then t.ini. The last line checks that `~` stays
// null and gets no folder.
TEST(RunnerTest, FileWordsResolveUnderTheCaseFolder) {
  FakeBackend backend;
  RunText(
      "case one\nexists a.ini\nexists d/e.ini\nexists ./r/x.ini\nexists ^bare.ini\n"
      "case two\nputs s k v \"\\x83\\x5C/t.ini\"\nputs s k v ~\n",
      backend);
  const std::vector<std::string> expected = {"mkdir Z:\\b\\c0001",
                                             "cd Z:\\b\\c0001",
                                             "exists Z:\\b\\c0001\\a.ini",
                                             "exists Z:\\b\\c0001\\d\\e.ini",
                                             "exists .\\r\\x.ini",
                                             "exists bare.ini",
                                             "mkdir Z:\\b\\c0002",
                                             "cd Z:\\b\\c0002",
                                             "puts s k v Z:\\b\\c0002\\\x83\x5C\\t.ini",
                                             "puts s k v ~"};
  EXPECT_EQ(backend.calls, expected);
}

// In the first row size 8 and ret 2 show 4 bytes: the two letters, the NUL and one untouched CC.
// In the third, three bytes go into size 2, so the last lands on the first guard byte and the dump
// stops at the size. In the last, ret 9 is cut to the 4 bytes of the buffer.
TEST(RunnerTest, BufferedReadsShowTheirBytesAndGuardTheRest) {
  const struct {
    const char* line;
    std::string answer;
    uint32_t ret;
    const char* result;
  } cases[] = {
      {"gets s k d 8 a.ini", std::string("ab\0", 3), 2, "gets ret=2 buf=616200CC guard=ok"},
      {"gets ~ ~ d 5 a.ini", std::string("ab\0\0", 4), 3, "gets ret=3 buf=61620000CC guard=ok"},
      {"gets s k d 2 a.ini", "abc", 1, "gets ret=1 buf=6162 guard=bad"},
      {"gets s k d 0 a.ini", "", 0, "gets ret=0 buf= guard=ok"},
      {"gets s k d 0 a.ini", "x", 0, "gets ret=0 buf= guard=bad"},
      {"getsec s 4 a.ini", std::string("k=v\0", 4), 9, "getsec ret=9 buf=6B3D7600 guard=ok"},
  };
  for (const auto& c : cases) {
    // A fresh backend for each row keeps one row's answer out of the next.
    FakeBackend backend;
    backend.answer = c.answer;
    backend.ret = c.ret;
    EXPECT_EQ(RunText(std::string("case r\n") + c.line + "\n", backend),
              std::string("r:1 ") + c.result + "\n")
        << c.line;
  }
}

TEST(RunnerTest, WritesAndIntegersPassTheirArguments) {
  FakeBackend backend;
  backend.ret = 4294967295u;
  // Neither 0 nor 1, to show that the result line reduces it to 1.
  backend.write_ret = 7;
  const std::string out = RunText(
      "case w\ngeti s k -1 a.ini\nputs s ~ ~ a.ini\nputsec s \"a=1\\0b=2\\0\" a.ini\n"
      "putsec s ~ a.ini\nw2m u\"ab\"\nm2w \"\\x83\"\ncase v\nexists x\n",
      backend);
  EXPECT_EQ(out,
            "w:1 geti ret=4294967295\nw:2 puts ret=1\nw:3 putsec ret=1\nw:4 putsec ret=1\n"
            "w:5 w2m 6161\nw:6 m2w 30FB\nv:1 exists=1\n");
  // Entries 0 and 1 are the case's mkdir and cd, so the first operation is entry 2.
  EXPECT_EQ(backend.calls[2], "geti s k -1 Z:\\b\\c0001\\a.ini");
  EXPECT_EQ(backend.calls[4], "putsec s a=1|b=2 Z:\\b\\c0001\\a.ini");
  EXPECT_EQ(backend.calls[5], "putsec s ~ Z:\\b\\c0001\\a.ini");
}

TEST(RunnerTest, MalformedLinesAndFailedSetUpGiveErrorLines) {
  const struct {
    const char* script;
    const char* out;
  } cases[] = {
      {"gets s k d 8 a.ini\n", "-:L1 error operation before the first case\n"},
      {"case e\ngets s k\n", "e:L2 error gets takes 5 words\n"},
      {"case e\ngets s k d -1 a.ini\n", "e:L2 error bad size\n"},
      {"case e\ngeti s k x a.ini\n", "e:L2 error bad default\n"},
      {"case e\nrm a.ini\n", "e:L2 error rm failed\n"},
      {"case e\nfrob\n", "e:L2 error unknown operation frob\n"},
      {"case e\nfile \"a\n", "e:L2 error unterminated string\n"},
      {"sweep w3m\n", "-:L1 error sweep takes w2m, pairs, m2w1 or m2w2\n"},
  };
  for (const auto& c : cases) {
    FakeBackend backend;
    int errors = 0;
    EXPECT_EQ(RunText(c.script, backend, &errors), c.out) << c.script;
    EXPECT_EQ(errors, 1) << c.script;
  }
}

// Starting at case 2 leaves case a without a folder, a call or a result. Inside case b the
// indented comment, the blank line and `file` take no number, so `geti` is b:2.
TEST(RunnerTest, GoesOnFromAGivenCaseAndAnnouncesEachKey) {
  FakeBackend backend;
  const std::string out = RunText(
      "case a\nexists x\ncase b\n  # a comment with \"quotes\n\nfile x \"\"\nexists x\ngeti s k 1 "
      "x\n"
      "case c\nexists y\n",
      backend, nullptr, 2);
  EXPECT_EQ(out, "b:1 exists=1\nb:2 geti ret=0\nc:1 exists=1\n");
  EXPECT_EQ(backend.calls.front(), "mkdir Z:\\b\\c0002");
  // `file` is missing here as well: only operations with a result are announced.
  EXPECT_EQ(backend.started, (std::vector<std::string>{"b:1", "b:2", "c:1"}));
}

// The pairs row expects 2048 + 2044 = 4092 lines. No script here opens a case, which a sweep does
// not need.
TEST(RunnerTest, SweepsCoverEveryInput) {
  const struct {
    const char* which;
    size_t lines;
    const char* first;
    const char* last;
  } cases[] = {
      {"w2m", 0x10000, "w2m:0000 61", "w2m:FFFF 61"},
      {"pairs", 0x400 * 2 + 0x3FE * 2, "w2m:D800DC00 6161", "w2m:DBFFDFFE 6161"},
      {"m2w1", 0x100, "m2w:00 30FB", "m2w:FF 30FB"},
      {"m2w2", 0x10000, "m2w:0000 30FB30FB", "m2w:FFFF 30FB30FB"},
  };
  for (const auto& c : cases) {
    FakeBackend backend;
    std::istringstream out(RunText(std::string("sweep ") + c.which + "\n", backend));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // ASSERT leaves the test on a wrong count, so front() below is not called on an empty list.
    ASSERT_EQ(lines.size(), c.lines) << c.which;
    EXPECT_EQ(lines.front(), c.first) << c.which;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.last), lines.end()) << c.which;
  }
}

}  // namespace
}  // namespace morvale::wincompare
