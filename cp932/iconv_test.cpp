// The codec against glibc's iconv "CP932", which decodes every defined double-byte code as Windows
// does but encodes a few characters that Windows does not.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "cp932/convert.h"
#include "cp932/iconv_scan.h"
#include "cp932/tables.h"
#include "testing/hex.h"

namespace morvale {
namespace {

using testing::Hex;

std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

std::string Unit(char16_t u) { return Hex(std::u16string_view(&u, 1)); }

std::u16string FromUtf16Le(std::string_view bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

// Mismatches of a loop over many codes, reported together and at most 20 of them.
class Mismatches {
 public:
  void Add(std::string text) {
    if (++count_ <= 20) text_ += text + "\n";
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  int count_ = 0;
  std::string text_;
};

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// cp932/tables.cpp is what tools/gen_cp932_tables.cpp writes from a fresh scan of iconv.
TEST(Cp932TablesTest, CommittedTablesMatchIconv) {
  const auto scan = ScanIconvCp932();
  if (!scan) GTEST_SKIP() << "iconv has no CP932";
  for (const auto& problem : scan->problems) ADD_FAILURE() << problem;
  const auto committed = Cp932Runs();
  ASSERT_EQ(committed.size(), scan->runs.size());
  for (size_t i = 0; i < committed.size(); ++i) {
    const auto& c = committed[i];
    const auto& s = scan->runs[i];
    const std::string at =
        Hex(std::string{static_cast<char>(s.lead), static_cast<char>(s.first_trail)});
    EXPECT_EQ(c.lead, s.lead) << "run at " << at;
    EXPECT_EQ(c.first_trail, s.first_trail) << "run at " << at;
    EXPECT_EQ(Hex(c.chars), Hex(s.chars)) << "run at " << at;
  }
}

// Where iconv decodes a double-byte code, we decode it alike; where iconv rejects one, Windows
// decodes it (a NUL trail byte apart) to one default character.
TEST(Cp932Test, DecodesEveryDoubleByteCodeAsIconv) {
  Iconv decode("UTF-16LE", "CP932");
  if (!decode.ok()) GTEST_SKIP() << "iconv has no CP932";
  Mismatches wrong;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (unsigned trail = 1; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const auto theirs = decode.Convert(bytes);
      const std::u16string expected = theirs ? FromUtf16Le(*theirs) : u"\u30FB";
      const std::u16string ours = DecodeCp932(bytes);
      if (ours != expected) wrong.Add(Hex(bytes) + ": " + Hex(ours));
    }
  }
  EXPECT_EQ(wrong.count(), 0) << wrong.text();
}

// Encoding differs from iconv only by Windows' own rules: the best-fit mappings and single-byte
// extras that iconv lacks, and five characters that iconv maps but Windows writes as '?'.
TEST(Cp932Test, EncodesAsIconvButForWindowsOwnRules) {
  Iconv encode("CP932", "UTF-16LE");
  if (!encode.ok()) GTEST_SKIP() << "iconv has no CP932";
  const std::u16string question_marks = u"\u2014\u2016\u203E\u2212\u301C";
  auto windows_only = [](char16_t u) {
    return (u >= 0x80 && u <= 0xFF) || (u >= 0xF8F0 && u <= 0xF8F3) || u == 0x3094;
  };
  Mismatches wrong;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::u16string text(1, static_cast<char16_t>(u));
    const auto theirs = encode.Convert(Utf16Le(text));
    const std::string ours = EncodeCp932(text);
    if (question_marks.find(static_cast<char16_t>(u)) != std::u16string::npos) {
      if (!theirs || ours != "?") wrong.Add(Unit(u) + ": " + Hex(ours));
    } else if (theirs) {
      if (ours != *theirs) wrong.Add(Unit(u) + ": " + Hex(ours) + ", iconv " + Hex(*theirs));
    } else if (ours != "?" && !windows_only(u)) {
      wrong.Add(Unit(u) + ": " + Hex(ours) + ", iconv has none");
    }
  }
  EXPECT_EQ(wrong.count(), 0) << wrong.text();
}

}  // namespace
}  // namespace morvale
