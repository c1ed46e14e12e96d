#include "cp932/codec.h"

#include "cp932/tables.h"

namespace morvale {
namespace {

constexpr uint16_t kUnset = 0xFFFF;  // no code is FFxx: FF is no lead byte

// Windows' best-fit mappings: characters that code page 932 lacks, written as a near character
// that it has. U+00C0-U+00FF are in kLatinBaseLetters.
struct BestFit {
  char16_t from;
  uint16_t to;
};
constexpr BestFit kBestFits[] = {
    {0x00A1, 0x21},   {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},   {0x00A6, 0x7C},
    {0x00A9, 0x63},   {0x00AA, 0x61},   {0x00AB, 0x81E1}, {0x00AC, 0x81CA}, {0x00AD, 0x2D},
    {0x00AE, 0x52},   {0x00AF, 0x8150}, {0x00B2, 0x32},   {0x00B3, 0x33},   {0x00B5, 0x83CA},
    {0x00B7, 0x8145}, {0x00B8, 0x8143}, {0x00B9, 0x31},   {0x00BA, 0x6F},   {0x00BB, 0x81E2},
    {0x00BF, 0x3F},   {0x3094, 0x8394},
};
// Windows' best fit of U+00C0-U+00FF: each accented letter as its ASCII base letter (Æ as A,
// Þ as T, ß as s). × and ÷ (the two '*') have double-byte codes of their own.
constexpr char kLatinBaseLetters[] =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo*ouuuuyty";
static_assert(sizeof kLatinBaseLetters == 0x40 + 1);

void AddSingleBytes(Cp932Tables& t) {
  auto add = [&t](unsigned byte, char16_t c) {
    t.decode[0][byte] = c;
    t.encode[c] = static_cast<uint16_t>(byte);
  };
  for (unsigned b = 0; b < 0x80; ++b) add(b, static_cast<char16_t>(b));  // 5C is '\', 7E is '~'
  for (unsigned b = 0xA1; b <= 0xDF; ++b) add(b, static_cast<char16_t>(0xFF61 + b - 0xA1));
  // Windows' single-byte extras: 80 is U+0080, and A0, FD-FF stand for U+F8F0-U+F8F3.
  add(0x80, 0x0080);
  add(0xA0, 0xF8F0);
  add(0xFD, 0xF8F1);
  add(0xFE, 0xF8F2);
  add(0xFF, 0xF8F3);
}

void AddPair(Cp932Tables& t, unsigned lead, unsigned trail, char16_t c) {
  t.decode[t.lead_row[lead]][trail] = c;
  if (t.encode[c] == kUnset) t.encode[c] = static_cast<uint16_t>(lead << 8 | trail);
}

// The first of several codes of one character is written, as in Windows: first in code order, which
// puts JIS (row 81xx) before NEC row 13 (87xx) before the IBM extensions (FA-FC); the NEC-selected
// IBM extensions (ED, EE) come last, so their characters are written as the IBM extensions.
void AddDoubleBytes(Cp932Tables& t) {
  for (const bool nec_selected_pass : {false, true}) {
    for (const Cp932Run& run : Cp932Runs()) {
      if ((run.lead == 0xED || run.lead == 0xEE) != nec_selected_pass) continue;
      for (size_t i = 0; i < run.chars.size(); ++i) {
        AddPair(t, run.lead, run.first_trail + i, run.chars[i]);
      }
    }
  }
}

// The user area: F040-F9FC <-> U+E000-U+E757, 188 codes a lead byte, trail bytes in order.
void AddUserArea(Cp932Tables& t) {
  char16_t c = 0xE000;
  for (unsigned lead = 0xF0; lead <= 0xF9; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (IsCp932TrailByte(trail)) AddPair(t, lead, trail, c++);
    }
  }
}

void AddBestFits(Cp932Tables& t) {
  for (const BestFit& fit : kBestFits) {
    if (t.encode[fit.from] == kUnset) t.encode[fit.from] = fit.to;
  }
  for (unsigned i = 0; i < 0x40; ++i) {
    if (kLatinBaseLetters[i] != '*' && t.encode[0xC0 + i] == kUnset) {
      t.encode[0xC0 + i] = static_cast<unsigned char>(kLatinBaseLetters[i]);
    }
  }
}

Cp932Tables* Build() {
  auto* t = new Cp932Tables;
  t->lead_row.fill(0);
  uint8_t row = 0;
  for (unsigned b = 0; b < 0x100; ++b) {
    if (IsCp932LeadByte(b)) t->lead_row[b] = ++row;
  }
  for (auto& line : t->decode) line.fill(kCp932DefaultChar);
  t->encode.fill(kUnset);
  AddSingleBytes(*t);
  AddDoubleBytes(*t);
  AddUserArea(*t);
  AddBestFits(*t);
  for (auto& code : t->encode) {
    if (code == kUnset) code = '?';  // surrogates too: one '?' per code unit
  }
  return t;
}

}  // namespace

const Cp932Tables& Cp932() {
  static const Cp932Tables* const tables = Build();
  return *tables;
}

}  // namespace morvale
