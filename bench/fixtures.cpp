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

std::string Entry(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

}  // namespace

std::string MakeIniFile(size_t size) {
  std::string head = "; " + ToAnsi(u"Vanteo賃貸版 システム設定") + "\r\n";
  head += "[" + std::string(kHeadSection) + "]\r\n";
  head += Entry("Version", "5.2");
  head += Entry(kKey, kOldValue);
  head += Entry("Company", ToAnsi(u"株式会社ソフィア管理"));
  head += Entry("Round", "1");
  head += "\r\n";

  std::string tail = "[" + std::string(kTailSection) + "]\r\n";
  tail += Entry("Closing", ToAnsi(u"表参道賃貸管理"));
  tail += Entry("Rows", "42");
  tail += Entry(kKey, kOldValue);

  std::string out = head;
  out.reserve(size + 1024);
  if (size > tail.size())
    testing::AppendSampleRooms(&out, size - tail.size(), static_cast<uint32_t>(size));
  out += tail;
  return out;
}

std::string MakeJapaneseText(size_t size) {
  const Cp932Tables& tables = Cp932();
  // Kanji of JIS levels 1 and 2 (lead bytes 88-9F and E0-EA) that decode to a character.
  std::vector<uint16_t> kanji;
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
    if (pick < 35) {
      put2(kanji[random.Below(kanji.size())]);
    } else if (pick < 63) {
      put2(0x829F + random.Below(0x82F1 - 0x829F + 1));  // hiragana
    } else if (pick < 75) {
      unsigned code = 0x8340 + random.Below(0x8396 - 0x8340 + 1);  // katakana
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
