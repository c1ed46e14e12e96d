// The UTF-16 units behind the code page 932 view of a UTF-16LE file. Windows compares the names of
// such a file in UTF-16, with the arguments converted to UTF-16; the view spells characters that
// code page 932 lacks by best fit (ü as u, U+1F600 as ??), so names are compared on these units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::ini {

// A UTF-16LE file as the pure layer reads it: the file layer makes one when it reads such a file
// and hands it, beside its view, to each read and edit of that file.
class Utf16Names {
 public:
  // The units after the byte-order mark (an odd last byte ignored) and their view.
  // REQUIRES: file_bytes starts with FF FE.
  explicit Utf16Names(std::string_view file_bytes);

  // The code page 932 view of the file: every unit converted on its own, with best fit.
  const std::string& view() const { return view_; }

  // The units whose view bytes are view()[begin, end).
  // REQUIRES: begin <= end <= view().size(), both at the start of a unit's bytes (or the end).
  std::u16string_view UnitsOf(size_t begin, size_t end) const;

 private:
  std::u16string units_;
  std::vector<uint32_t> view_offset_;  // per unit, where its bytes start in the view; then the end
  std::string view_;
};

}  // namespace morvale::ini
