#include "ini/name.h"

#include "cp932/convert.h"
#include "ini/bytes.h"
#include "ini/utf16_names.h"
#include "unicode/upper_case.h"

namespace morvale::ini {

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::u16string Folded(std::string_view bytes) {
  std::u16string units =
      IsAscii(bytes) ? std::u16string(bytes.begin(), bytes.end()) : DecodeCp932(bytes);
  for (auto& unit : units) unit = UpperCase(unit);
  return units;
}

}  // namespace

IniName::IniName(std::string_view argument)
    : bytes_(TrimSpaces(argument)), folded_(Folded(bytes_)) {}

IniName::IniName(std::string_view argument, std::string_view text, const Utf16Names* names)
    : IniName(argument) {
  text_ = text;
  names_ = names;
}

bool IniName::Matches(std::string_view name) const {
  if (names_ != nullptr) {
    // Windows compares the names of a UTF-16LE file in UTF-16, one code unit at a time.
    if (name.empty()) return folded_.empty();
    const auto begin = static_cast<size_t>(name.data() - text_.data());
    const std::u16string_view units = names_->UnitsOf(begin, begin + name.size());
    if (units.size() != folded_.size()) return false;
    for (size_t i = 0; i < units.size(); ++i) {
      if (UpperCase(units[i]) != folded_[i]) return false;
    }
    return true;
  }
  if (IsAscii(name)) {
    // An ASCII name decodes to itself: compare without decoding.
    if (name.size() != folded_.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (UpperCase(static_cast<char16_t>(name[i])) != folded_[i]) return false;
    }
    return true;
  }
  // A code page 932 name of n bytes decodes to between n/2 and n code units.
  if (folded_.size() > name.size() || folded_.size() * 2 < name.size()) return false;
  return Folded(name) == folded_;
}

}  // namespace morvale::ini
