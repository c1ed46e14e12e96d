#include "bench/fixtures.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cp932/codec.h"
#include "platform/code_page.h"

namespace morvale::bench {

namespace {

// xorshift32: small, fast and the same on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 0 <= result < n.
  size_t Below(size_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

// Words of the rental business, converted once. Several hold a second byte 0x5C (ソ, 表, 能) or
// 0x5B (ー), which a byte search for '\' or '[' meets inside a character.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    const char16_t* const kWords[] = {
        u"東京都",   u"新宿区",         u"西新宿",       u"マンション",   u"コーポ",
        u"ハイツ",   u"ソフィア",       u"表参道",       u"能見台",       u"賃貸",
        u"管理",     u"駐車場",         u"ペット可",     u"オートロック", u"エレベーター",
        u"山田",     u"太郎",           u"鈴木",         u"花子",         u"１ＬＤＫ",
        u"２ＤＫ",   u"契約",           u"更新料",       u"敷金",         u"礼金",
        u"保証会社", u"ｶﾅｶﾞﾜ",          u"（南向き）",   u"・",           u"横浜市",
        u"港北区",   u"グランドメゾン", u"第２",         u"号室",         u"リフォーム済",
        u"角部屋",   u"徒歩５分",       u"スーパー近し", u"日当たり良好", u"築年数",
        u"２０年",   u"外壁塗装",
    };
    std::vector<std::string> out;
    for (const char16_t* word : kWords) out.push_back(ToAnsi(word));
    return out;
  }();
  return words;
}

std::string Phrase(Random& random, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += Words()[random.Below(Words().size())];
  return text;
}

std::string Number(Random& random, uint32_t below) { return std::to_string(random.Below(below)); }

// One room: a section of about 400 bytes.
void AppendRoom(std::string& out, Random& random, unsigned index) {
  char name[32];
  // Every tenth section has a Japanese name, as user-made sections do.
  if (index % 10 == 9) {
    std::snprintf(name, sizeof name, "%05u", index);
    out += "[" + ToAnsi(u"備考") + name + "]\r\n";
  } else {
    std::snprintf(name, sizeof name, "[Room%05u]\r\n", index);
    out += name;
  }
  out += "Name=" + Phrase(random, 3) + "\r\n";
  out += "Address=" + Words()[0] + Words()[1] + Number(random, 9) + ToAnsi(u"丁目") +
         Number(random, 30) + "-" + Number(random, 20) + "\r\n";
  out += "Layout=" + Words()[19 + random.Below(2)] + "\r\n";
  out += "Rent=" + Number(random, 200000) + "\r\n";
  out += "Deposit=" + Number(random, 400000) + "\r\n";
  out += "Owner=" + Words()[15 + 2 * random.Below(2)] + ToAnsi(u"\u3000") +
         Words()[16 + 2 * random.Below(2)] + "\r\n";
  if (random.Below(4) == 0) out += "; " + Phrase(random, 4) + "\r\n";
  out += "Note=" + Phrase(random, 6) + "\r\n";
  out += "Updated=2019/" + Number(random, 12) + "/" + Number(random, 28) + "\r\n";
  out += "\r\n";
}

std::string Entry(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

}  // namespace

std::string MakeIniFile(size_t size) {
  Random random(static_cast<uint32_t>(size));
  std::string head = "; " + ToAnsi(u"Vanteo賃貸版 システム設定") + "\r\n";
  head += "[" + std::string(kHeadSection) + "]\r\n";
  head += Entry("Version", "5.2");
  head += Entry(kKey, kOldValue);
  head += Entry("Company", Phrase(random, 3));
  head += Entry("Round", "1");
  head += "\r\n";

  std::string tail = "[" + std::string(kTailSection) + "]\r\n";
  tail += Entry("Closing", Phrase(random, 3));
  tail += Entry("Rows", "42");
  tail += Entry(kKey, kOldValue);

  std::string out = head;
  out.reserve(size + 1024);
  for (unsigned index = 0; out.size() + tail.size() < size; ++index) AppendRoom(out, random, index);
  out += tail;
  return out;
}

std::string MakeSystemFile(unsigned seed) {
  Random random(seed * 2654435761u + 1);
  std::string out = "; " + ToAnsi(u"Vanteo賃貸版 システムファイル") + "\r\n";
  out += "[System]\r\n" + Entry("Company", Phrase(random, 3)) + Entry("Version", "5.2") + "\r\n";
  out += "[Unit]\r\n" + Entry("Currency", ToAnsi(u"円")) + Entry("ExciseTax", kOldValue) +
         Entry("OldExciseTax", "1.05") + Entry("Round", "1") + "\r\n";
  // Rooms while one more surely fits, then a comment line that makes exactly 4096 bytes.
  for (unsigned index = 0; out.size() + 600 < 4096; ++index) AppendRoom(out, random, index);
  out += ";" + std::string(4096 - out.size() - 3, '-') + "\r\n";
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
  Random random(0x4D6F7276);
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
