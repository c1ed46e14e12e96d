#include "testing/sample_system_file.h"

#include <cstdio>
#include <vector>

#include "platform/code_page.h"
#include "testing/xorshift32.h"

namespace morvale::testing {

namespace {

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

std::string Number(Xorshift32& random, uint32_t below) {
  return std::to_string(random.Below(below));
}

std::string Entry(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value) + "\r\n";
}

// A comment line. (Built by appending: GCC 12 warns, wrongly, of overlapping copies in a
// literal + std::string temporary.)
std::string Comment(std::string_view text) {
  std::string line = "; ";
  line += text;
  line += "\r\n";
  return line;
}

// Room number `index`: a section of about 400 bytes.
std::string Room(Xorshift32& random, unsigned index) {
  std::string out;
  char name[32];
  // Every tenth section has a Japanese name, as user-made sections do.
  if (index % 10 == 9) {
    std::snprintf(name, sizeof name, "%05u", index);
    out += '[';
    out += ToAnsi(u"備考");
    out += name;
    out += "]\r\n";
  } else {
    std::snprintf(name, sizeof name, "[Room%05u]\r\n", index);
    out += name;
  }
  return out + SampleRoomEntries(random);
}

}  // namespace

std::string SamplePhrase(Xorshift32& random, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += Words()[random.Below(Words().size())];
  return text;
}

std::string SampleRoomEntries(Xorshift32& random) {
  std::string out;
  out += Entry("Name", SamplePhrase(random, 3));
  out += Entry("Address", Words()[0] + Words()[1] + Number(random, 9) + ToAnsi(u"丁目") +
                              Number(random, 30) + "-" + Number(random, 20));
  out += Entry("Layout", Words()[19 + random.Below(2)]);
  out += Entry("Rent", Number(random, 200000));
  out += Entry("Deposit", Number(random, 400000));
  out += Entry("Owner", Words()[15 + 2 * random.Below(2)] + ToAnsi(u"\u3000") +
                            Words()[16 + 2 * random.Below(2)]);
  if (random.Below(4) == 0) out += Comment(SamplePhrase(random, 4));
  out += Entry("Note", SamplePhrase(random, 6));
  out += Entry("Updated", std::string("2019/") + Number(random, 12) + "/" + Number(random, 28));
  out += "\r\n";
  return out;
}

std::string SampleSystemFile(size_t size, std::string_view excise, std::string_view old_excise,
                             uint32_t seed) {
  Xorshift32 random(seed * 2654435761u + 1);
  std::string out = Comment(ToAnsi(u"Vanteo賃貸版 システムファイル"));
  out += "[System]\r\n";
  out += Entry("Company", ToAnsi(u"株式会社") + SamplePhrase(random, 2)) +
         Entry("Version", "5.2.1") + "\r\n";
  out += "[Unit]\r\n";
  out += Entry("Currency", ToAnsi(u"円")) + Entry("ExciseTax", excise) +
         Entry("OldExciseTax", old_excise) + Entry("TaxLabel", ToAnsi(u"消費税")) +
         Entry("Round", "1") + "\r\n";
  const std::string tail = "[Print]\r\nCopies=2\r\n";
  constexpr size_t kShortestComment = 3;  // ";" CR LF
  for (unsigned index = 0;; ++index) {
    const std::string room = Room(random, index);
    if (out.size() + room.size() + kShortestComment + tail.size() > size) break;
    out += room;
  }
  if (out.size() + kShortestComment + tail.size() <= size) {
    out += ';';
    out.append(size - out.size() - tail.size() - (kShortestComment - 1), '-');
    out += "\r\n";
  }
  return out + tail;
}

void AppendSampleRooms(std::string* out, size_t size, uint32_t seed) {
  Xorshift32 random(seed);
  for (unsigned index = 0; out->size() < size; ++index) *out += Room(random, index);
}

}  // namespace morvale::testing
