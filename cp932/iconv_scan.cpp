#include "cp932/iconv_scan.h"

#include <iconv.h>

#include <cstdio>

#include "cp932/codec.h"

namespace morvale {
namespace {

// The one UTF-16 unit that the two bytes decode to, or nullopt when iconv rejects them or makes
// anything else of them.
std::optional<char16_t> DecodePair(Iconv& decoder, uint8_t lead, uint8_t trail) {
  const char in_bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const std::optional<std::string> out = decoder.Convert(std::string_view(in_bytes, 2));
  if (!out || out->size() != 2) return std::nullopt;
  return static_cast<char16_t>(static_cast<unsigned char>((*out)[0]) |
                               static_cast<unsigned char>((*out)[1]) << 8);
}

bool IsUserAreaLead(unsigned b) { return b >= 0xF0 && b <= 0xF9; }
bool IsNecSelectedIbmLead(unsigned b) { return b == 0xED || b == 0xEE; }

// The user-area character of F040-F9FC: 188 codes a lead byte, trail bytes 40-7E then 80-FC.
char16_t UserAreaChar(unsigned lead, unsigned trail) {
  return static_cast<char16_t>(0xE000 + (lead - 0xF0) * 188 + trail - 0x40 - (trail > 0x7F));
}

// Characters that the single-byte and user-area rules give their codes.
bool IsRuleOwned(char16_t c) {
  return c <= 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xF8F0 && c <= 0xF8F3) ||
         (c >= 0xE000 && c <= 0xE757);
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

std::optional<std::string> Iconv::Convert(std::string_view input) {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string in_buffer(input);
  std::string out_buffer(4 * input.size() + 16, '\0');
  char* in = in_buffer.data();
  char* out = out_buffer.data();
  size_t in_left = in_buffer.size();
  size_t out_left = out_buffer.size();
  if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || in_left != 0) {
    return std::nullopt;
  }
  out_buffer.resize(out_buffer.size() - out_left);
  return out_buffer;
}

std::optional<Cp932Scan> ScanIconvCp932() {
  Iconv decoder("UTF-16LE", "CP932");
  if (!decoder.ok()) return std::nullopt;
  Cp932Scan scan;
  // For each character, whether a code outside ED/EE decodes to it, and one ED/EE code if any.
  std::vector<bool> outside_nec_selected(0x10000);
  std::vector<unsigned> nec_selected_code(0x10000);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(lead)) continue;
    ScannedRun* run = nullptr;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const unsigned code = lead << 8 | trail;
      const std::optional<char16_t> c = DecodePair(decoder, lead, trail);
      if (IsUserAreaLead(lead)) {
        if (IsCp932TrailByte(trail) ? c != UserAreaChar(lead, trail) : c.has_value()) {
          scan.problems.push_back(Hex(code) + " is off the user-area rule");
        }
        continue;
      }
      if (!c) {
        run = nullptr;
        continue;
      }
      if (!IsCp932TrailByte(trail))
        scan.problems.push_back(Hex(code) + " has a trail byte out of range");
      if (IsRuleOwned(*c)) scan.problems.push_back(Hex(code) + " decodes to U+" + Hex(*c));
      if (IsNecSelectedIbmLead(lead)) {
        nec_selected_code[*c] = code;
      } else {
        outside_nec_selected[*c] = true;
      }
      if (!run) {
        scan.runs.push_back({static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), {}});
        run = &scan.runs.back();
      }
      run->chars.push_back(*c);
    }
  }
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (nec_selected_code[c] != 0 && !outside_nec_selected[c]) {
      scan.problems.push_back("U+" + Hex(c) + " has no code but " + Hex(nec_selected_code[c]));
    }
  }
  return scan;
}

}  // namespace morvale
