// RegExp: the scripting run time's regular-expression object (Global, IgnoreCase, Pattern, Test),
// with ECMAScript syntax over UTF-16 code units. `\d` is the ASCII digits 0-9 only, and IgnoreCase
// compares code units through their simple uppercase mapping. Test is a search, not a whole match.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace morvale {

class RegExp {
 public:
  RegExp();
  ~RegExp();
  RegExp(const RegExp&) = delete;
  RegExp& operator=(const RegExp&) = delete;

  bool Global() const { return global_; }
  void Global(bool vData) { global_ = vData; }
  bool IgnoreCase() const { return ignore_case_; }
  void IgnoreCase(bool vData);
  const std::u16string& Pattern() const { return pattern_; }
  void Pattern(std::u16string vData);

  // True when the pattern matches somewhere in `source`. A pattern that does not compile raises
  // RuntimeError 5.
  bool Test(std::u16string_view source);

 private:
  struct Compiled;
  bool global_ = false;
  bool ignore_case_ = false;
  std::u16string pattern_;
  std::unique_ptr<Compiled> compiled_;  // built on first Test after a change
};

}  // namespace morvale
