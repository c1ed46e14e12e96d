/*
 * Splits a script line into words and converts between bytes, UTF-16 code units and hex text.
 * SplitLine picks a reader by how a word opens; the readers share one position in the line and
 * leave it just past the closing quote, where SplitLine goes on. Text in a u word passes through
 * UTF-8 and code units to little-endian bytes, so that an Arg holds plain bytes whatever form was
 * written. A failed reader sets the error text and returns false, and SplitLine stops there.
 */
#include "tools/wincompare/script.h"

#include <cerrno>
#include <cstdlib>

#include "testing/hex.h"

namespace morvale::wincompare {
namespace {

// Reads `count` hex digits at text[*pos]; false when there are fewer.
bool ReadHex(std::string_view text, size_t* pos, int count, unsigned* value) {
  *value = 0;
  // Leaves *pos one past the last digit read.
  for (int i = 0; i < count; ++i, ++*pos) {
    if (*pos >= text.size() || testing::HexDigitValue(text[*pos]) < 0) return false;
    *value = *value * 16 + static_cast<unsigned>(testing::HexDigitValue(text[*pos]));
  }
  return true;
}

// Three bytes are enough because the input is a four-digit escape, at most FFFF: 30FB becomes E3
// 83 BB. A lone surrogate is encoded like other values, D800 as ED A0 80.
void AppendUtf8(unsigned code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// UTF-8 to UTF-16 code units. A \uHHHH escape was stored as three UTF-8 bytes (surrogates too), so
// each three-byte form becomes exactly its unit. Returns false on a malformed sequence.
bool Utf8ToUnits(std::string_view text, std::u16string* out) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The number of bytes after the lead byte. A continuation byte (80 to BF) in lead position
    // gives -1.
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // The sign is tested first, since adding -1 to the unsigned index would wrap. The second test
    // keeps the sequence inside the text.
    if (extra < 0 || i + extra >= text.size()) return false;
    // The mask keeps the lead byte's payload bits: 1F, 0F or 07 for one, two or three bytes to
    // follow.
    unsigned code = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    i += extra + 1;
    // Split into a surrogate pair: 1F600 less 10000 is F600, which gives D83D and DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(code));
    }
  }
  return true;
}

// Reads a quoted word whose opening quote is at line[*pos]; leaves *pos after the closing quote.
bool ReadQuoted(std::string_view line, size_t* pos, bool allow_unicode, std::string* out,
                std::string* error) {
  for (++*pos; *pos < line.size(); ++*pos) {
    const char c = line[*pos];
    if (c == '"') {
      ++*pos;
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // A backslash at the end of the line leaves the loop and is reported as an unterminated
    // string.
    if (++*pos >= line.size()) break;
    unsigned value = 0;
    switch (line[*pos]) {
      case '\\':
        out->push_back('\\');
        break;
      case '"':
        out->push_back('"');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'v':
        out->push_back('\v');
        break;
      // Takes no further digits: \012 is a NUL followed by the characters 1 and 2.
      case '0':
        out->push_back('\0');
        break;
      case 'x':
        ++*pos;
        if (!ReadHex(line, pos, 2, &value)) {
          *error = "\\x needs two hex digits";
          return false;
        }
        // ReadHex stopped after the last digit and the loop steps on once more; without this step
        // back the next character would be lost.
        --*pos;
        out->push_back(static_cast<char>(value));
        break;
      case 'u':
        ++*pos;
        if (!allow_unicode || !ReadHex(line, pos, 4, &value)) {
          *error = "\\u needs four hex digits, in u\"...\" only";
          return false;
        }
        --*pos;
        // Stored as UTF-8 because the text around it is UTF-8 too, so the whole word can be
        // decoded in one pass.
        AppendUtf8(value, out);
        break;
      default:
        *error = std::string("unknown escape \\") + line[*pos];
        return false;
    }
  }
  *error = "unterminated string";
  return false;
}

// Collects the digits first and pairs them afterwards, so a space may fall inside a byte: x"8 3"
// is the byte 83.
bool ReadHexWord(std::string_view line, size_t* pos, std::string* out, std::string* error) {
  std::string digits;
  for (++*pos; *pos < line.size() && line[*pos] != '"'; ++*pos) {
    if (line[*pos] == ' ') continue;
    if (testing::HexDigitValue(line[*pos]) < 0) {
      *error = "x\"...\" holds hex digits only";
      return false;
    }
    digits.push_back(line[*pos]);
  }
  if (*pos >= line.size() || digits.size() % 2 != 0) {
    *error = "x\"...\" needs an even number of digits and a closing quote";
    return false;
  }
  ++*pos;
  for (size_t i = 0; i < digits.size(); i += 2) {
    out->push_back(static_cast<char>(testing::HexDigitValue(digits[i]) * 16 +
                                     testing::HexDigitValue(digits[i + 1])));
  }
  return true;
}

}  // namespace

// A carriage return counts as a blank, so CRLF line ends do not stick to the last word. On failure
// *args keeps the words read before the bad one.
bool SplitLine(std::string_view line, std::vector<Arg>* args, std::string* error) {
  args->clear();
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    if (pos >= line.size()) return true;
    Arg arg;
    if (line[pos] == '"') {
      if (!ReadQuoted(line, &pos, false, &arg.bytes, error)) return false;
    } else if (line.substr(pos, 2) == "u\"") {
      // Steps over the prefix letter, since the reader expects to start on the opening quote.
      ++pos;
      std::string utf8;
      std::u16string units;
      if (!ReadQuoted(line, &pos, true, &utf8, error)) return false;
      if (!Utf8ToUnits(utf8, &units)) {
        *error = "u\"...\" holds malformed UTF-8";
        return false;
      }
      arg.bytes = LeFromUnits(units);
    } else if (line.substr(pos, 2) == "x\"") {
      ++pos;
      if (!ReadHexWord(line, &pos, &arg.bytes, error)) return false;
    } else {
      // A bare word is taken as it stands: backslashes and later quotes in it have no special
      // meaning.
      const size_t start = pos;
      while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
      arg.bytes = std::string(line.substr(start, pos - start));
      // Only a bare ~ is null; "~" in quotes is the one-byte string.
      arg.null = arg.bytes == "~";
      if (arg.null) arg.bytes.clear();
    }
    // A bare word has already stopped at a blank or the end, so this catches quoted ones, such as
    // "a"b.
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') {
      *error = "a quoted word must be followed by a blank";
      return false;
    }
    args->push_back(std::move(arg));
  }
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, bytes from 80 up are negative and would index outside the digit table.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string HexUnits(std::u16string_view units) {
  std::string out;
  for (const char16_t u : units) {
    // High byte first, so the text reads as the unit's value: 30FB, not FB30.
    const char bytes[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    out += Hex(std::string_view(bytes, 2));
  }
  return out;
}

std::u16string UnitsFromLe(std::string_view bytes) {
  std::u16string units;
  // Written as i + 1 < size because size() - 1 would wrap on empty input.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return units;
}

std::string LeFromUnits(std::u16string_view units) {
  std::string bytes;
  for (const char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

bool ParseInteger(const Arg& arg, long long* value) {
  // An empty word needs its own test: strtoll would stop at the start, which is also the end, and
  // the word would pass as 0.
  if (arg.null || arg.bytes.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  *value = std::strtoll(arg.bytes.c_str(), &end, 10);
  // The end must be the word's full length, which turns away 12x and a number followed by a NUL.
  // *value may have been written even when this is false.
  return errno == 0 && end == arg.bytes.c_str() + arg.bytes.size();
}

}  // namespace morvale::wincompare
