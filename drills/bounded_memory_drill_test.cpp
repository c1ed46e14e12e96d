// The bounded-memory drill: each of the five private-profile functions, on the worst inputs the
// engine accepts (a code page 932 file and a UTF-16LE file at kMaxFileSize, in many short lines,
// as one section of the whole file, and as one line of the whole file), is called in a forked
// child whose peak resident memory is measured from what it held just before the call: its high-
// water mark is reset then (/proc/self/clear_refs, 5) and read after (VmHWM). The writes are made
// both by a replacement and in place (the file given a second hard link). Every call must
// stay within three times the limit plus 8 MB. The figures are printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cp932/convert.h"
#include "platform/posix/ini_file_ops.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kLimit = posix::kMaxFileSize;
constexpr int64_t kBound = 3 * static_cast<int64_t>(kLimit) + 8'000'000;

enum class Encoding { kCp932, kUtf16 };
enum class Shape { kManySections, kOneSection, kOneLine };

std::string Encoded(std::u16string_view text, Encoding encoding) {
  if (encoding == Encoding::kCp932) return EncodeCp932(text);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + 2 * text.size());
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A text and the size it has once encoded (a UTF-16LE file with its byte-order mark).
class Text {
 public:
  explicit Text(Encoding encoding)
      : encoding_(encoding), size_(encoding == Encoding::kUtf16 ? 2 : 0) {}
  size_t SizeOf(std::u16string_view piece) const {
    return encoding_ == Encoding::kUtf16 ? 2 * piece.size() : EncodeCp932(piece).size();
  }
  void Add(std::u16string_view piece) {
    text_ += piece;
    size_ += SizeOf(piece);
  }
  size_t size() const { return size_; }
  const std::u16string& text() const { return text_; }

 private:
  Encoding encoding_;
  size_t size_;
  std::u16string text_;
};

std::u16string Ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Key lines with `value_units` characters `character` of value each, while the text stays within
// `budget` encoded bytes.
void AddKeyLines(Text& text, size_t value_units, size_t budget, char16_t character) {
  char key[16];
  for (size_t i = 0;; ++i) {
    std::snprintf(key, sizeof(key), "k%07zu=", i % 10000000);
    const std::u16string line = Ascii(key) + std::u16string(value_units, character) + u"\r\n";
    if (text.size() + text.SizeOf(line) > budget) return;
    text.Add(line);
  }
}

constexpr std::u16string_view kTail = u"ExciseTax=1.08\r\nOldExciseTax=1.05\r\n";

// The file's text: at most kLimit bytes once encoded, [Unit] with the two tax keys last. Values
// are of "表", whose second byte in code page 932 is a backslash.
std::u16string FileText(Shape shape, Encoding encoding) {
  Text text(encoding);
  const size_t tail = text.SizeOf(kTail) + 16;
  switch (shape) {
    case Shape::kManySections:
      for (size_t s = 0; text.size() + 4096 + tail <= kLimit; ++s) {
        char header[32];
        std::snprintf(header, sizeof(header), "[S%07zu]\r\n", s);
        text.Add(Ascii(header));
        AddKeyLines(text, 20, text.size() + 2048, u'表');
      }
      text.Add(u"[Unit]\r\n");
      break;
    case Shape::kOneSection:
      text.Add(u"[Unit]\r\n");
      AddKeyLines(text, 20, kLimit - tail, u'表');
      break;
    case Shape::kOneLine: {
      text.Add(u"[Unit]\r\nLong=");
      const size_t room = kLimit - tail - text.size() - text.SizeOf(u"\r\n");
      text.Add(std::u16string(room / 2, u'表') + u"\r\n");  // two bytes in either encoding
      break;
    }
  }
  text.Add(kTail);
  return text.text();
}

// A list for WritePrivateProfileSectionA: as large as the section it replaces, its values changed.
std::string SectionList(Shape shape, Encoding encoding) {
  std::u16string text;
  switch (shape) {
    case Shape::kManySections:
      text = u"ExciseTax=1.10\r\nOldExciseTax=1.08\r\n";
      break;
    case Shape::kOneSection: {
      // In the file's encoding the list takes the section's room, so that the result stays within
      // the limit.
      Text lines(encoding);
      AddKeyLines(lines, 20, kLimit - 4096, u'字');
      text = lines.text();
      break;
    }
    case Shape::kOneLine:
      text = FileText(shape, encoding).substr(8);  // without "[Unit]\r\n"
      for (char16_t& c : text) c = c == u'表' ? u'字' : c;
      break;
  }
  std::string list = EncodeCp932(text);
  std::string out;
  out.reserve(list.size() + 1);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n') {
      out.push_back('\0');
      ++i;
    } else {
      out.push_back(list[i]);
    }
  }
  out.push_back('\0');
  return out;
}

// The new value WritePrivateProfileStringA writes (to ExciseTax, or to the long line's key Long):
// for the long line one as long as it.
std::string NewValue(Shape shape, Encoding encoding) {
  if (shape != Shape::kOneLine) return "1.10";
  const std::u16string text = FileText(shape, encoding);
  const size_t begin = text.find(u"Long=") + 5;
  return EncodeCp932(std::u16string(text.find(u"\r\n", begin) - begin, u'字'));
}

enum class Call { kGetString, kGetInt, kGetSection, kWriteString, kWriteSection };

struct Figures {
  int64_t cost = -1;  // bytes above the child's memory before the call
  int64_t result = -1;
};

int64_t StatusBytes(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return -1;
  char line[256];
  long long kib = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof(line), f) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      std::sscanf(line + length + 1, "%lld", &kib);
      break;
    }
  }
  std::fclose(f);
  return kib < 0 ? -1 : static_cast<int64_t>(kib) * 1024;
}

// Resets the high-water mark of resident memory to what is resident now; false where the kernel
// does not allow it.
bool ResetPeak() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = write(fd, "5", 1) == 1;
  close(fd);
  return done;
}

// Runs `call` on `file` in a forked child; every input the call takes is made (and its output
// buffer touched) before the child's memory is taken as the base.
Figures Measure(Call call, const fs::path& file, const char* key, const std::string& value,
                const std::string& list) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(pipe_fds[0]);
    const bool reads_much = call == Call::kGetString || call == Call::kGetSection;
    std::vector<char> out(reads_much ? kLimit : 16, 'x');
    Figures figures;
    if (ResetPeak()) {
      const int64_t base = StatusBytes("VmRSS");
      const char* name = file.c_str();
      switch (call) {
        case Call::kGetString:
          figures.result = platform::GetPrivateProfileStringA(
              "Unit", "Long", "", out.data(), static_cast<uint32_t>(out.size()), name);
          if (figures.result == 0) {
            figures.result = platform::GetPrivateProfileStringA(
                "Unit", "ExciseTax", "", out.data(), static_cast<uint32_t>(out.size()), name);
          }
          break;
        case Call::kGetInt:
          figures.result = platform::GetPrivateProfileIntA("Unit", "OldExciseTax", -1, name);
          break;
        case Call::kGetSection:
          figures.result = platform::GetPrivateProfileSectionA(
              "Unit", out.data(), static_cast<uint32_t>(out.size()), name);
          break;
        case Call::kWriteString:
          figures.result = platform::WritePrivateProfileStringA("Unit", key, value.c_str(), name);
          break;
        case Call::kWriteSection:
          figures.result = platform::WritePrivateProfileSectionA("Unit", list.c_str(), name);
          break;
      }
      figures.cost = StatusBytes("VmHWM") - base;
    }
    const bool sent = write(pipe_fds[1], &figures, sizeof(figures)) == sizeof(figures);
    _exit(sent ? 0 : 1);
  }
  close(pipe_fds[1]);
  Figures figures;
  if (read(pipe_fds[0], &figures, sizeof(figures)) != sizeof(figures)) figures = {};
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return figures;
}

TEST(BoundedMemoryDrill, EveryCallOnAFileAtTheLimitStaysWithinThreeTimesTheLimit) {
  // A sanitizer changes memory use, so the bound means nothing there, and 42 calls on 64 MiB files
  // take minutes under it; the conversions' own tests run under it on smaller files.
  if (kSanitized) GTEST_SKIP() << "built with a sanitizer, which changes memory use";
  const struct {
    const char* name;
    Encoding encoding;
    Shape shape;
  } files[] = {
      {"code page 932, many sections", Encoding::kCp932, Shape::kManySections},
      {"code page 932, one section", Encoding::kCp932, Shape::kOneSection},
      {"code page 932, one line", Encoding::kCp932, Shape::kOneLine},
      {"UTF-16LE, many sections", Encoding::kUtf16, Shape::kManySections},
      {"UTF-16LE, one section", Encoding::kUtf16, Shape::kOneSection},
      {"UTF-16LE, one line", Encoding::kUtf16, Shape::kOneLine},
  };
  const struct {
    const char* name;
    Call call;
    bool writes;
    bool in_place = false;  // a second hard link sends the write in place
  } calls[] = {
      {"GetPrivateProfileStringA", Call::kGetString, false},
      {"GetPrivateProfileIntA", Call::kGetInt, false},
      {"GetPrivateProfileSectionA", Call::kGetSection, false},
      {"WritePrivateProfileStringA", Call::kWriteString, true},
      {"WritePrivateProfileSectionA", Call::kWriteSection, true},
      {"WritePrivateProfileStringA, in place", Call::kWriteString, true, true},
      {"WritePrivateProfileSectionA, in place", Call::kWriteSection, true, true},
  };
  std::printf("bounded-memory drill: files of %zu bytes, bound %lld bytes (3 x limit + 8 MB)\n",
              kLimit, static_cast<long long>(kBound));
  int64_t worst = 0;
  TempDir dir;
  for (const auto& f : files) {
    const std::string original = Encoded(FileText(f.shape, f.encoding), f.encoding);
    ASSERT_LE(original.size(), kLimit) << f.name;
    ASSERT_GT(original.size(), kLimit - 8192) << f.name;
    const fs::path master = dir.path() / "master.ini";
    WriteFileBytes(master, original);
    const std::string value = NewValue(f.shape, f.encoding);
    const std::string list = SectionList(f.shape, f.encoding);
    for (const auto& c : calls) {
      const fs::path file = dir.path() / "sysdat.ini";
      fs::copy_file(master, file, fs::copy_options::overwrite_existing);
      const fs::path link = dir.path() / "link.ini";
      fs::remove(link);
      if (c.in_place) fs::create_hard_link(file, link);
      const Figures figures =
          Measure(c.call, file, f.shape == Shape::kOneLine ? "Long" : "ExciseTax", value, list);
      if (figures.cost < 0) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
      std::printf("  %-30s %-38s %7.1f MB\n", f.name, c.name, figures.cost / 1e6);
      worst = std::max(worst, figures.cost);
      if (c.writes) {
        EXPECT_EQ(figures.result, 1) << f.name << ", " << c.name << ": the write did not happen";
      } else {
        EXPECT_GT(figures.result, 0) << f.name << ", " << c.name << ": nothing was read";
      }
      EXPECT_LE(figures.cost, kBound)
          << f.name << ", " << c.name << " took " << figures.cost / 1e6 << " MB";
    }
  }
  std::printf("bounded-memory drill: worst call %.1f MB of %.1f MB allowed\n", worst / 1e6,
              kBound / 1e6);
  ::testing::Test::RecordProperty("worst_call_bytes", std::to_string(worst));
}

}  // namespace
}  // namespace morvale::drills
