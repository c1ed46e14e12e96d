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

// A section header of the dense shapes: as Header, with every seventh a lookalike of [Unit] that
// holds its name whole ([Unit 12], [UNIT-12]).
std::string DenseHeader(unsigned index) {
  if (index % 7 == 3) return "[Unit " + std::to_string(index) + "]\r\n";
  if (index % 7 == 5) return "[UNIT-" + std::to_string(index) + "]\r\n";
  return Header(index);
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

// Katakana words whose last character's second byte is a byte the searches look for: 't' (フ,
// 0x83 0x74), 'T' (サ, 0x83 0x54), 'X' (ス, 0x83 0x58), 'x' (ベ, 0x83 0x78); most hold ー (0x81
// 0x5B, a second byte that is '[').
constexpr const char16_t* kDenseWords[] = {u"スタッフ", u"オフ",     u"センサ", u"サービス",
                                           u"オフィス", u"スペース", u"ユーザ", u"カベ",
                                           u"ルーム",   u"クラブ",   u"ナイト"};

std::string Digits(testing::Xorshift32& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.Below(10));
  return digits;
}

std::string DenseWord(testing::Xorshift32& random) {
  return ToAnsi(kDenseWords[random.Below(std::size(kDenseWords))]);
}

// One room of the dense shapes as entries (about 260 bytes), each key followed by `suffix`: paths,
// codes, a date, a fax number, a tax rate, lookalike keys and names, and Japanese notes.
void AppendDenseEntries(std::string& out, testing::Xorshift32& random, const std::string& suffix) {
  const std::string number = Digits(random, 5);
  out += Entry("File" + suffix, "C:\\DATA\\F" + number + ".DAT");
  out += Entry("Backup" + suffix, "\\\\SV01\\UNIT\\U" + number + ".DAT");
  out += Entry("Sheet" + suffix, "D:\\OUT\\R" + number + ".XLSX");
  out += Entry("Code" + suffix, "UT-" + Digits(random, 4) + "-T");
  out += Entry("Updated" + suffix, "2026/" + Digits(random, 2) + "/" + Digits(random, 2) + " " +
                                       Digits(random, 2) + ":" + Digits(random, 2));
  out += Entry("Fax" + suffix, "03-" + Digits(random, 4) + "-" + Digits(random, 4));
  out += Entry("OldTax" + suffix, "1.05");
  out += Entry("ExciseTaxNote" + suffix, ToAnsi(u"税込") + DenseWord(random));
  out += Entry("Kind" + suffix, random.Below(2) == 0 ? "Unit" : "UNIT");
  out += Entry("Note" + suffix, testing::SamplePhrase(random, 2) + DenseWord(random));
  out += Entry("Staff" + suffix, DenseWord(random));
}

}  // namespace

bool IsOneSection(Shape shape) { return shape == Shape::kOneSection || shape == Shape::kDenseOne; }

const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kLongSections:
      return "long";
    case Shape::kManySections:
      return "many";
    case Shape::kOneSection:
      return "one";
    case Shape::kDenseLong:
      return "dense-long";
    case Shape::kDenseMany:
      return "dense-many";
    case Shape::kDenseOne:
      return "dense-one";
  }
  return "";
}

Target StartTarget(Shape shape) {
  return IsOneSection(shape) ? Target{"Unit", "ExciseTax"} : Target{"System", "ExciseTax"};
}

Target EndTarget(Shape shape) {
  return IsOneSection(shape) ? Target{"Unit", "OldExciseTax"} : Target{"Unit", "ExciseTax"};
}

std::string MakeIniFile(Shape shape, size_t size) {
  testing::Xorshift32 random(static_cast<uint32_t>(size) * 3 + static_cast<uint32_t>(shape));
  std::string out = "; " + ToAnsi(u"Vanteo賃貸版 システム設定") + "\r\n";
  std::string tail;
  if (IsOneSection(shape)) {
    out += "[Unit]\r\n" + Entry("Version", "5.2") + Entry("ExciseTax", kOldValue) +
           Entry("Company", testing::SamplePhrase(random, 3));
    tail = Entry("Closing", testing::SamplePhrase(random, 3)) + Entry("OldExciseTax", kOldValue);
  } else {
    out += "[System]\r\n" + Entry("Version", "5.2") + Entry("ExciseTax", kOldValue) +
           Entry("Company", testing::SamplePhrase(random, 3)) + Entry("Round", "1") + "\r\n";
    tail = "[Unit]\r\n" + Entry("Currency", ToAnsi(u"円")) + Entry("Rows", "42") +
           Entry("OldExciseTax", "1.05") + Entry("ExciseTax", kOldValue);
  }
  out.reserve(size + 1024);
  constexpr size_t kLongSection = size_t{64} * 1024;
  size_t section_start = 0;
  unsigned sections = 0;
  for (unsigned index = 0; out.size() + tail.size() < size; ++index) {
    switch (shape) {
      case Shape::kLongSections:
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
      case Shape::kDenseLong:
        if (index == 0 || out.size() - section_start >= kLongSection) {
          section_start = out.size();
          out += DenseHeader(sections++);
        }
        AppendDenseEntries(out, random, "");
        break;
      case Shape::kDenseMany:
        out += DenseHeader(index);
        AppendDenseEntries(out, random, "");
        out += "\r\n";
        break;
      case Shape::kDenseOne: {
        char number[16];
        std::snprintf(number, sizeof number, "%05u", index);
        AppendDenseEntries(out, random, number);
        break;
      }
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
