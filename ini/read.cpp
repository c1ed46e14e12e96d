#include "ini/read.h"

#include <cstring>

#include "ini/bytes.h"
#include "ini/header_search.h"
#include "ini/list.h"
#include "ini/scan.h"

namespace morvale::ini {

namespace {

// One pair of equal quotes around the whole value is removed
// (IniReadTest.QuotesAroundTheValueRemoved).
std::string_view Unquoted(std::string_view value) {
  // The size test keeps a lone quote, which is both front and back, from being taken as a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base ParseInt uses, so a byte that is no digit or letter ends the number
  // there.
  return 99;
}

}  // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key, const Utf16Names* names) {
  // The section's end is not looked for: the key search ends at the next header by itself.
  const auto header = FindSectionHeader(text, IniName(section, text, names));
  if (!header) return std::nullopt;
  const auto line = FindKeyBeforeNextHeader(text, header->next, IniName(key, text, names));
  if (!line) return std::nullopt;
  return ValueOfKeyLine(line->value);
}

std::string_view ValueOfKeyLine(std::string_view line_value) {
  // The value ends at a NUL byte: Windows hands it over as a NUL-terminated string
  // (IniReadTest.ValueEndsAtANulByte).
  const std::string_view value = Unquoted(line_value);
  return value.substr(0, value.find('\0'));
}

uint32_t CopyString(std::string_view value, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  const size_t count = CutWithoutSplitting(value, size - 1);
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<uint32_t>(count);
}

uint32_t ListSectionNames(std::string_view text, char* buffer, uint32_t size) {
  ListWriter list(buffer, size);
  for (size_t pos = FindHeaderLine(text, 0); pos != std::string_view::npos;) {
    const Line header = ReadLine(text, pos);
    list.Append(header.name);
    list.EndItem();
    pos = FindHeaderLine(text, header.next);
  }
  return list.Finish();
}

std::optional<uint32_t> ListKeyNames(std::string_view text, std::string_view section, char* buffer,
                                     uint32_t size, const Utf16Names* names) {
  const auto found = FindSection(text, IniName(section, text, names));
  // Returns before a ListWriter exists, so the buffer stays untouched.
  if (!found) return std::nullopt;
  ListWriter list(buffer, size);
  ForEachEntry(text, found->header.next, found->body_end, [&](const Line& line) {
    if (line.kind != LineKind::kKey) return;
    list.Append(line.name);
    list.EndItem();
  });
  return list.Finish();
}

uint32_t ListSection(std::string_view text, std::string_view section, char* buffer, uint32_t size,
                     const Utf16Names* names) {
  const auto found = FindSection(text, IniName(section, text, names));
  if (!found) return ListWriter(buffer, size, ListWriter::Empty::kTwoNuls).Finish();
  return ListSectionBody(text, found->header.next, found->body_end, buffer, size);
}

uint32_t ListSectionBody(std::string_view text, size_t begin, size_t end, char* buffer,
                         uint32_t size) {
  ListWriter list(buffer, size, ListWriter::Empty::kTwoNuls);
  ForEachEntry(text, begin, end, [&](const Line& line) {
    list.Append(line.name);
    if (line.kind == LineKind::kKey) {
      list.Append("=");
      list.Append(line.value);
    }
    list.EndItem();
  });
  return list.Finish();
}

uint32_t ParseInt(std::string_view value) {
  size_t pos = 0;
  // Every byte from 0x01 to 0x20 before the sign is skipped, as Windows' string-to-integer
  // conversion skips them (IniReadTest.IntegersAsWindowsReadsThem).
  while (pos < value.size() && static_cast<unsigned char>(value[pos]) - 1u < 0x20u) ++pos;
  bool negative = false;
  if (pos < value.size() && (value[pos] == '+' || value[pos] == '-')) {
    negative = value[pos] == '-';
    ++pos;
  }
  uint32_t base = 10;
  // The prefixes are "0x", "0o" and "0b"; "0X1A" is the
  // number 0 followed by text, as the conversion Windows documents names the prefixes in lower
  // case only (and the hexadecimal digits in both).
  if (pos + 1 < value.size() && value[pos] == '0') {
    switch (value[pos + 1]) {
      case 'x':
        base = 16;
        break;
      case 'o':
        base = 8;
        break;
      case 'b':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) pos += 2;
  }
  uint32_t result = 0;
  for (; pos < value.size(); ++pos) {
    const int digit = DigitValue(value[pos]);
    if (digit >= static_cast<int>(base)) break;
    result = result * base + static_cast<uint32_t>(digit);
  }
  return negative ? 0u - result : result;
}

}  // namespace morvale::ini
