/*
 * Builds repeatable inputs for benchmarks: INI files in three shapes, and mixed Japanese text in
 * code page 932. MakeIniFile puts the entry that StartTarget names into the file's head and the
 * one that EndTarget names into its tail, then fills the space between with random rooms up to the
 * wanted size. Each generator seeds one random source and draws its choices from it in turn, so
 * adding, dropping or moving a draw changes everything generated after it.
 */
#include "bench/fixtures.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cp932/codec.h"
#include "platform/code_page.h"
#include "testing/sample_system_file.h"
#include "testing/xorshift32.h"

namespace morvale::bench {

namespace {

// Nothing is escaped and no spaces surround the equals sign: ReadAsExpected builds key=value the
// same way and compares it with a listed entry byte for byte.
std::string Entry(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

// Names that section and key names start with: several share a first letter with the targets'
// names (Unit, ExciseTax, OldExciseTax), as a file's lookalikes do.
constexpr const char* kNameStems[] = {"Room",   "Unit",   "User",   "Owner",
                                      "Tenant", "Estate", "Parking"};

std::string Number(testing::Xorshift32& random, uint32_t below) {
  return std::to_string(random.Below(below));
}

// A section header of the generated files; every tenth one has a Japanese name.
std::string Header(unsigned index) {
  char name[48];
  if (index % 10 == 9) {
    std::snprintf(name, sizeof name, "%05u", index);
    return "[" + ToAnsi(u"備考") + name + "]\r\n";
  }
  // Index 8 gives [Unit00008], as 8 % 7 picks the second stem. The width of 5 pads but does not
  // cut, so names stay unique past 99999.
  std::snprintf(name, sizeof name, "[%s%05u]\r\n", kNameStems[index % std::size(kNameStems)],
                index);
  return name;
}

std::string Layout(testing::Xorshift32& random) {
  return ToAnsi(random.Below(2) == 0 ? u"１ＬＤＫ" : u"２ＤＫ");
}

// One small section of about 146 bytes (7,200 a megabyte): a room's name, layout, rent, deposit,
// note and date.
void AppendSmallSection(std::string& out, testing::Xorshift32& random, unsigned index) {
  out += Header(index);
  out += Entry("Name", testing::SamplePhrase(random, 3));
  out += Entry("Layout", Layout(random));
  out += Entry("Rent", Number(random, 200000));
  out += Entry("Deposit", Number(random, 400000));
  out += Entry("Note", testing::SamplePhrase(random, 3 + static_cast<int>(random.Below(3))));
  out += Entry("Updated", "2019/" + Number(random, 12) + "/" + Number(random, 28) + " " +
                              Number(random, 24) + ":00");
  out += "\r\n";
}

// One room as keys of the one section: each name stemmed and numbered, so that they are unique.
void AppendRoomKeys(std::string& out, testing::Xorshift32& random, unsigned index) {
  char number[16];
  std::snprintf(number, sizeof number, "%05u", index);
  out += Entry(std::string("Name") + number, testing::SamplePhrase(random, 3));
  out += Entry(std::string("Owner") + number,
               ToAnsi(random.Below(2) == 0 ? u"山田　太郎" : u"鈴木　花子"));
  out += Entry(std::string("OldRent") + number, Number(random, 200000));
  out += Entry(std::string("Unit") + number, Layout(random));
  if (random.Below(4) == 0) out += "; " + testing::SamplePhrase(random, 4) + "\r\n";
  out += Entry(std::string("Estate") + number, testing::SamplePhrase(random, 4));
}

}  // namespace

// These texts become part of the benchmark names. RegisterAll also spells out "many" itself for
// the peak memory rows, so a change here must be made there too.
const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kLongSections:
      return "long";
    case Shape::kManySections:
      return "many";
    case Shape::kOneSection:
      return "one";
  }
  return "";
}

Target StartTarget(Shape shape) {
  return shape == Shape::kOneSection ? Target{"Unit", "ExciseTax"} : Target{"System", "ExciseTax"};
}

// The one-section file already has ExciseTax near its start, in the same section, so its end
// target needs another key. In the other shapes the section tells the two ExciseTax entries apart.
Target EndTarget(Shape shape) {
  return shape == Shape::kOneSection ? Target{"Unit", "OldExciseTax"} : Target{"Unit", "ExciseTax"};
}

// The seed depends on the arguments alone, so equal arguments give equal bytes. The result can
// exceed `size` by part of the last room or section, and a `size` below head plus tail yields just
// those two.
std::string MakeIniFile(Shape shape, size_t size) {
  testing::Xorshift32 random(static_cast<uint32_t>(size) * 3 + static_cast<uint32_t>(shape));
  std::string out = "; " + ToAnsi(u"Vanteo賃貸版 システム設定") + "\r\n";
  std::string tail;
  if (shape == Shape::kOneSection) {
    out += "[Unit]\r\n" + Entry("Version", "5.2") + Entry("ExciseTax", kOldValue) +
           Entry("Company", testing::SamplePhrase(random, 3));
    // This tail has no header, which keeps its keys in the [Unit] section opened at the top.
    tail = Entry("Closing", testing::SamplePhrase(random, 3)) + Entry("OldExciseTax", kOldValue);
  } else {
    out += "[System]\r\n" + Entry("Version", "5.2") + Entry("ExciseTax", kOldValue) +
           Entry("Company", testing::SamplePhrase(random, 3)) + Entry("Round", "1") + "\r\n";
    // OldExciseTax comes first and holds a different value, so a search that matched only the end
    // of a key name would return 1.05.
    tail = "[Unit]\r\n" + Entry("Currency", ToAnsi(u"円")) + Entry("Rows", "42") +
           Entry("OldExciseTax", "1.05") + Entry("ExciseTax", kOldValue);
  }
  out.reserve(size + 1024);
  constexpr size_t kLongSection = size_t{64} * 1024;
  size_t section_start = 0;
  unsigned sections = 0;
  // The tail is counted before it is appended, so the end target lands close to `size`.
  for (unsigned index = 0; out.size() + tail.size() < size; ++index) {
    switch (shape) {
      case Shape::kLongSections:
        // Without the test for index 0, the first 64 KiB of rooms would fall into [System], since
        // section_start begins at 0.
        if (index == 0 || out.size() - section_start >= kLongSection) {
          section_start = out.size();
          out += Header(sections++);
        }
        out += testing::SampleRoomEntries(random);
        break;
      case Shape::kManySections:
        AppendSmallSection(out, random, index);
        break;
      case Shape::kOneSection:
        AppendRoomKeys(out, random, index);
        break;
    }
  }
  out += tail;
  return out;
}

// The fixed seed makes a shorter text a prefix of a longer one. Each pass adds one or two bytes
// and never splits a character, so the result has `size` or `size` + 1 bytes.
std::string MakeJapaneseText(size_t size) {
  const Cp932Tables& tables = Cp932();
  // Kanji of JIS levels 1 and 2 (lead bytes 88-9F and E0-EA) that decode to a character.
  std::vector<uint16_t> kanji;
  // The jump from 9F to E0 skips A0-DF, which are not lead bytes in this code page.
  for (unsigned lead = 0x88; lead <= 0xEA; lead = lead == 0x9F ? 0xE0 : lead + 1) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const char16_t c = tables.decode[tables.lead_row[lead]][trail];
      if (c != kCp932DefaultChar && c >= 0x4E00 && c <= 0x9FFF) {
        kanji.push_back(static_cast<uint16_t>(lead << 8 | trail));
      }
    }
  }
  constexpr uint16_t kPunctuation[] = {0x8141, 0x8142, 0x8175, 0x8176,
                                       0x8145, 0x815B, 0x8169, 0x816A};
  testing::Xorshift32 random(0x4D6F7276);
  std::string out;
  out.reserve(size + 2);
  auto put2 = [&out](unsigned code) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  };
  while (out.size() < size) {
    const size_t pick = random.Below(100);
    // The thresholds are cumulative shares of draws, not of bytes: 35% kanji, then 63 - 35 = 28%
    // hiragana, and so on down to 2% line breaks.
    if (pick < 35) {
      put2(kanji[random.Below(kanji.size())]);
    } else if (pick < 63) {
      put2(0x829F + random.Below(0x82F1 - 0x829F + 1));  // hiragana
    } else if (pick < 75) {
      unsigned code = 0x8340 + random.Below(0x8396 - 0x8340 + 1);  // katakana
      // 7F is not a valid trail byte, so the gap in the katakana row becomes the long vowel mark.
      put2(code == 0x837F ? 0x815B : code);
    } else if (pick < 86) {
      out.push_back(static_cast<char>("abcdefghij0123456789 ,.-"[random.Below(24)]));
    } else if (pick < 90) {
      put2(0x824F + random.Below(10));  // full-width digits
    } else if (pick < 95) {
      put2(kPunctuation[random.Below(std::size(kPunctuation))]);
    } else if (pick < 98) {
      out.push_back(static_cast<char>(0xA6 + random.Below(0xDF - 0xA6 + 1)));  // half-width kana
    } else {
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace morvale::bench
