// How INI names match: without regard to case as Windows compares text, each UTF-16 code unit of
// the decoded name upper-cased, so full-width Latin, Greek and Cyrillic letters fold too.
#pragma once

#include <string>
#include <string_view>

namespace morvale::ini {

class Utf16Names;

// One name argument (a section or key name in code page 932), ready to be compared with the names
// of a file. Only names that are not plain ASCII are decoded, one at a time.
class IniName {
 public:
  // Trims `argument` of spaces (only spaces: a tab stays part of the name).
  explicit IniName(std::string_view argument);
  // The same, for the names of `text`: when `names` is not null, `text` is the view of a UTF-16LE
  // file (names->view()) and its names are compared on the file's own units.
  IniName(std::string_view argument, std::string_view text, const Utf16Names* names);

  // The trimmed argument bytes, as a write puts them into the file.
  std::string_view bytes() const { return bytes_; }
  // What a byte search for candidate names may look for: bytes(), or nothing in a UTF-16LE file,
  // whose view does not spell a matching name with the argument's bytes.
  std::string_view search_bytes() const { return names_ == nullptr ? bytes_ : std::string_view(); }

  // True when `name` (bytes of the text, already trimmed of blanks) names the same thing.
  bool Matches(std::string_view name) const;

 private:
  std::string_view bytes_;
  std::u16string folded_;
  std::string_view text_;
  const Utf16Names* names_ = nullptr;
};

}  // namespace morvale::ini
