#include "runtime/regexp.h"

#include <cstdint>
#include <regex>
#include <string>
#include <type_traits>

#include "runtime/runtime_error.h"
#include "runtime/text_compare.h"

namespace morvale {

namespace {

// std::regex over wchar_t, one UTF-16 code unit per wchar_t. The traits make case folding the
// program's own (simple uppercase mapping) and keep the character classes to ASCII, whatever the
// C++ locale would say.
struct Utf16Traits : std::regex_traits<wchar_t> {
  wchar_t translate_nocase(wchar_t c) const {
    // wchar_t is 32 bits (signed) on Linux and 16 bits on Windows.
    const auto code = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
    if (code > 0xFFFF) return c;
    return static_cast<wchar_t>(UpperCase(static_cast<char16_t>(c)));
  }
  bool isctype(wchar_t c, char_class_type f) const {
    if (c > 0x7F) return false;  // \d, \w and \s are kept to ASCII
    return std::regex_traits<wchar_t>::isctype(c, f);
  }
};

using Regex = std::basic_regex<wchar_t, Utf16Traits>;

std::wstring Widen(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

struct RegExp::Compiled {
  Regex regex;
};

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

void RegExp::IgnoreCase(bool vData) {
  ignore_case_ = vData;
  compiled_.reset();
}

void RegExp::Pattern(std::u16string vData) {
  pattern_ = std::move(vData);
  compiled_.reset();
}

bool RegExp::Test(std::u16string_view source) {
  if (!compiled_) {
    auto flags = std::regex_constants::ECMAScript;
    if (ignore_case_) flags |= std::regex_constants::icase;
    try {
      compiled_ = std::make_unique<Compiled>(Compiled{Regex(Widen(pattern_), flags)});
    } catch (const std::regex_error&) {
      throw RuntimeError(kErrInvalidArgument);
    }
  }
  const std::wstring text = Widen(source);
  return std::regex_search(text, compiled_->regex);
}

}  // namespace morvale
