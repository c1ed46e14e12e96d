#include <gtest/gtest.h>

#include <string>

#include "cp932/convert.h"
#include "testing/hex.h"

namespace morvale {
namespace {

using testing::Hex;

using namespace std::literals;

std::string Bytes(unsigned code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code)};
}

// Codes that hold the same character both ways.
struct RoundTrip {
  std::string_view bytes;
  std::u16string_view text;
};

void ExpectBothWays(const RoundTrip& c) {
  EXPECT_EQ(Hex(DecodeCp932(c.bytes)), Hex(c.text)) << "decoding " << Hex(c.bytes);
  EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.bytes)) << "encoding " << Hex(c.text);
}

TEST(Cp932Test, SingleBytes) {
  const RoundTrip cases[] = {
      {"\x00"sv, u"\0"sv}, {"A", u"A"},           {"\x5C", u"\\"},     {"\x7E", u"~"},
      {"\x7F", u"\u007F"}, {"\x80", u"\u0080"},   {"\xA0", u"\uF8F0"}, {"\xA1", u"\uFF61"},
      {"\xB1", u"\uFF71"}, {"\xDF", u"\uFF9F"},   {"\xFD", u"\uF8F1"}, {"\xFE", u"\uF8F2"},
      {"\xFF", u"\uF8F3"}, {"a\0b"sv, u"a\0b"sv}, {"", u""},
  };
  for (const auto& c : cases) ExpectBothWays(c);
}

TEST(Cp932Test, DoubleBytesWithA5CTrailByte) {
  const RoundTrip cases[] = {
      {"\x83\x5C", u"ソ"},
      {"\x95\x5C", u"表"},
      {"\x83\x5C\x5C", u"ソ\\"},
      {"C:\\\x95\x5C\\\x83\x5C.ini", u"C:\\表\\ソ.ini"},
      {"\x81\x5F", u"＼"},
      {"\x81\x81\x81\x40", u"＝\u3000"},  // a lead byte as trail byte, then a new code
  };
  for (const auto& c : cases) ExpectBothWays(c);
}

TEST(Cp932Test, UserArea) {
  const RoundTrip cases[] = {
      {"\xF0\x40", u"\uE000"}, {"\xF0\x7E", u"\uE03E"}, {"\xF0\x80", u"\uE03F"},
      {"\xF0\xFC", u"\uE0BB"}, {"\xF1\x40", u"\uE0BC"}, {"\xF5\x9F", u"\uE40A"},
      {"\xF9\xFC", u"\uE757"},
  };
  for (const auto& c : cases) ExpectBothWays(c);
  EXPECT_EQ(EncodeCp932(u"\uE757\uE758"), "\xF9\xFC?");  // the user area ends at U+E757
}

struct Decoding {
  std::string_view bytes;
  std::u16string_view text;
};

TEST(Cp932Test, BadDoubleBytesDecodeToTheDefaultCharacter) {
  const Decoding cases[] = {
      // A lead byte at the very end.
      {"\x81", u"\u30FB"},
      {"a\xFC", u"a\u30FB"},
      // A NUL trail byte is left to decode on its own; any other bad trail byte is consumed.
      {"\x81\x00"sv, u"\u30FB\0"sv},
      {"\x81\x00z"sv, u"\u30FB\0z"sv},
      {"\x81\x20z", u"\u30FBz"},
      {"\x81\x3F", u"\u30FB"},
      {"\x81\x7F", u"\u30FB"},
      {"\x81\xFD", u"\u30FB"},
      {"\x81\xFF", u"\u30FB"},
      {"\x81\x0A\x0A", u"\u30FB\n"},
      // Holes in defined rows.
      {"\x81\xAD", u"\u30FB"},
      {"\x82\x40", u"\u30FB"},
      {"\x84\xBF", u"\u30FB"},
      {"\x87\x5E", u"\u30FB"},
      {"\x88\x40", u"\u30FB"},
      {"\x98\x73", u"\u30FB"},
      {"\xEA\xA5", u"\u30FB"},
      {"\xEE\xED", u"\u30FB"},
      {"\xFC\x4C", u"\u30FB"},
      // Lead bytes with no defined code.
      {"\x85\x40", u"\u30FB"},
      {"\xEB\x9F", u"\u30FB"},
      {"\xEF\x40", u"\u30FB"},
      {"\x85\x40\x83\x5C", u"\u30FBソ"},
      // The defined code of the same character.
      {"\x81\x45", u"\u30FB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(DecodeCp932(c.bytes)), Hex(c.text)) << Hex(c.bytes);
  }
}

struct Encoding {
  std::u16string_view text;
  std::string_view bytes;
};

void ExpectEncodings(const Encoding* begin, const Encoding* end) {
  for (const Encoding* c = begin; c != end; ++c) {
    EXPECT_EQ(Hex(EncodeCp932(c->text)), Hex(c->bytes)) << Hex(c->text);
  }
}

TEST(Cp932Test, BestFitMappings) {
  const Encoding cases[] = {
      {u"¡", "!"},        {u"¢", "\x81\x91"},  {u"£", "\x81\x92"}, {u"¥", "\\"},
      {u"¦", "|"},        {u"©", "c"},         {u"ª", "a"},        {u"«", "\x81\xE1"},
      {u"¬", "\x81\xCA"}, {u"\u00AD", "-"},    {u"®", "R"},        {u"¯", "\x81\x50"},
      {u"²", "2"},        {u"³", "3"},         {u"µ", "\x83\xCA"}, {u"·", "\x81\x45"},
      {u"¸", "\x81\x43"}, {u"¹", "1"},         {u"º", "o"},        {u"»", "\x81\xE2"},
      {u"¿", "?"},        {u"ゔ", "\x83\x94"},
  };
  ExpectEncodings(std::begin(cases), std::end(cases));
}

// Windows' best fit of U+00C0-U+00FF: the ASCII base letter.
TEST(Cp932Test, BestFitMappingsOfAccentedLetters) {
  const Encoding cases[] = {
      {u"ÀÁÂÃÄÅÆ", "AAAAAAA"},
      {u"Ç", "C"},
      {u"ÈÉÊË", "EEEE"},
      {u"ÌÍÎÏ", "IIII"},
      {u"Ð", "D"},
      {u"Ñ", "N"},
      {u"ÒÓÔÕÖØ", "OOOOOO"},
      {u"ÙÚÛÜ", "UUUU"},
      {u"Ý", "Y"},
      {u"Þ", "T"},
      {u"ß", "s"},
      {u"àáâãäåæ", "aaaaaaa"},
      {u"ç", "c"},
      {u"ð", "d"},
      {u"èéêë", "eeee"},
      {u"ìíîï", "iiii"},
      {u"ñ", "n"},
      {u"ý", "y"},
      {u"òóôõöø", "oooooo"},
      {u"ùúûü", "uuuu"},
      {u"þ", "t"},
      {u"ÿ", "y"},
  };
  ExpectEncodings(std::begin(cases), std::end(cases));
}

// Latin-1 characters with double-byte codes of their own.
TEST(Cp932Test, LatinOneCharactersWithCodes) {
  const RoundTrip cases[] = {
      {"\x81\x7E", u"×"}, {"\x81\x80", u"÷"}, {"\x81\x98", u"§"}, {"\x81\x4E", u"¨"},
      {"\x81\x8B", u"°"}, {"\x81\x7D", u"±"}, {"\x81\x4C", u"´"}, {"\x81\xF7", u"¶"},
  };
  for (const auto& c : cases) ExpectBothWays(c);
}

TEST(Cp932Test, UnmappableUnitsBecomeQuestionMarks) {
  const Encoding cases[] = {
      // iconv writes these five; Windows does not.
      {u"\u2014", "?"},
      {u"\u2016", "?"},
      {u"\u203E", "?"},
      {u"\u2212", "?"},
      {u"\u301C", "?"},
      // The characters that Windows writes in their place.
      {u"\u2015", "\x81\x5C"},
      {u"\u2225", "\x81\x61"},
      {u"\uFFE3", "\x81\x50"},
      {u"\uFF0D", "\x81\x7C"},
      {u"\uFF5E", "\x81\x60"},
      // Latin-1 without a best fit, and beyond.
      {u"\u00A0", "?"},
      {u"¤", "?"},
      {u"¼½¾", "???"},
      {u"Ā", "?"},
      {u"€", "?"},
      {u"\uFFFD", "?"},
      {u"\uF8EF", "?"},
      {u"\uF8F4", "?"},
      {u"\u3095", "?"},
      // One '?' per UTF-16 unit: a surrogate pair, lone surrogates.
      {u"\U0001F600", "??"},
      {u"a\U00020B9Fb", "a??b"},
      {u"\xD800"sv, "?"},
      {u"\xDC00x"sv, "?x"},
  };
  ExpectEncodings(std::begin(cases), std::end(cases));
}

// A character with several codes, the code Windows writes for it, and the codes it decodes from.
struct Duplicate {
  char16_t c;
  unsigned written;
  unsigned others[2];
};

// Windows writes the first of JIS row 81xx, NEC row 13 (87xx), IBM extensions (FA-FC), never the
// NEC-selected IBM extensions (ED, EE). Every later code outside ED and EE is listed here (the
// round-trip test relies on it), and some of ED and EE.
constexpr Duplicate kDuplicates[] = {
    {u'≒', 0x81E0, {0x8790}},          {u'≡', 0x81DF, {0x8791}},  {u'∫', 0x81E7, {0x8792}},
    {u'√', 0x81E3, {0x8795}},          {u'⊥', 0x81DB, {0x8796}},  {u'∠', 0x81DA, {0x8797}},
    {u'∵', 0x81E6, {0x879A, 0xFA5B}},  {u'∩', 0x81BF, {0x879B}},  {u'∪', 0x81BE, {0x879C}},
    {u'￢', 0x81CA, {0xEEF9, 0xFA54}}, {u'№', 0x8782, {0xFA59}},  {u'℡', 0x8784, {0xFA5A}},
    {u'㈱', 0x878A, {0xFA58}},         {u'Ⅰ', 0x8754, {0xFA4A}},  {u'Ⅱ', 0x8755, {0xFA4B}},
    {u'Ⅲ', 0x8756, {0xFA4C}},          {u'Ⅳ', 0x8757, {0xFA4D}},  {u'Ⅴ', 0x8758, {0xFA4E}},
    {u'Ⅵ', 0x8759, {0xFA4F}},          {u'Ⅶ', 0x875A, {0xFA50}},  {u'Ⅷ', 0x875B, {0xFA51}},
    {u'Ⅸ', 0x875C, {0xFA52}},          {u'Ⅹ', 0x875D, {0xFA53}},  {u'ⅰ', 0xFA40, {0xEEEF}},
    {u'ⅹ', 0xFA49, {0xEEF8}},          {u'￤', 0xFA55, {0xEEFA}}, {u'＇', 0xFA56, {0xEEFB}},
    {u'＂', 0xFA57, {0xEEFC}},         {u'纊', 0xFA5C, {0xED40}}, {u'黑', 0xFC4B, {0xEEEC}},
    {u'\uFA0E', 0xFA90, {0xED73}},
};

TEST(Cp932Test, FirstOfSeveralCodesIsWritten) {
  for (const auto& d : kDuplicates) {
    const std::u16string text(1, d.c);
    EXPECT_EQ(Hex(EncodeCp932(text)), Hex(Bytes(d.written))) << Hex(text);
    EXPECT_EQ(DecodeCp932(Bytes(d.written)), text) << std::hex << d.written;
    for (const unsigned other : d.others) {
      if (other != 0) {
        EXPECT_EQ(DecodeCp932(Bytes(other)), text) << std::hex << other;
      }
    }
  }
  // NEC row 13 characters that JIS lacks keep their codes.
  ExpectBothWays({"\x87\x93\x87\x98\x87\x99", u"∮∟⊿"});
}

// Every defined code decodes to a character that encodes back to the same code, except the codes
// that are not the first of their character: those of kDuplicates and all of ED and EE.
TEST(Cp932Test, EveryDefinedCodeRoundTripsButTheLaterDuplicates) {
  int defined = 0;
  for (unsigned code = 0; code <= 0xFCFC; ++code) {
    const std::string bytes = Bytes(code);
    const std::u16string text = DecodeCp932(bytes);
    if (text.size() != 1) continue;  // a lead byte alone, or a single byte and its trail
    if (text[0] == u'\u30FB' && code != 0x8145) continue;
    ++defined;
    const std::string written = EncodeCp932(text);
    unsigned listed = 0;
    for (const auto& d : kDuplicates) {
      for (const unsigned other : d.others) {
        if (other != 0 && other == code) listed = d.written;
      }
    }
    if (listed != 0) {
      EXPECT_EQ(Hex(written), Hex(Bytes(listed))) << std::hex << code;
    } else if (code >> 8 == 0xED || code >> 8 == 0xEE) {
      const unsigned lead = static_cast<unsigned char>(written[0]);
      EXPECT_TRUE(written.size() == 2 && lead >= 0xFA && lead <= 0xFC) << std::hex << code;
      EXPECT_EQ(DecodeCp932(written), text) << std::hex << code;
    } else {
      EXPECT_EQ(Hex(written), Hex(Bytes(code))) << std::hex << code;
    }
  }
  // 256 single bytes less 60 lead bytes; 7,724 double-byte codes and 1,880 in the user area.
  EXPECT_EQ(defined, 196 + 7724 + 1880);
}

}  // namespace
}  // namespace morvale
