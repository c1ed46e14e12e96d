// How INI names match: without regard to case as Windows compares text, each UTF-16 code unit of
// the decoded name upper-cased, so full-width Latin, Greek and Cyrillic letters fold too.
#pragma once

#include <string>
#include <string_view>

namespace morvale::ini {

// One name argument (a section or key name in code page 932), ready to be compared with the names
// of a file. Only names that are not plain ASCII are decoded, one at a time.
class IniName {
 public:
  // Trims `argument` of spaces (only spaces: a tab stays part of the name).
  explicit IniName(std::string_view argument);

  // The trimmed argument bytes, as a write puts them into the file.
  std::string_view bytes() const { return bytes_; }

  // True when `name` (bytes of the file, already trimmed of blanks) names the same thing.
  bool Matches(std::string_view name) const;

 private:
  std::string_view bytes_;
  std::u16string folded_;
};

}  // namespace morvale::ini
