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
// and hands it, beside its view, to each read and edit of that file. Beside the file's bytes it
// holds the view (at most the bytes' size) and an index of a few bytes per thousand units: a file
// costs about twice its size while it is read.
class Utf16Names {
 public:
  // The units after the byte-order mark (an odd last byte ignored), copied, and their view.
  // REQUIRES: file_bytes starts with FF FE.
  explicit Utf16Names(std::string_view file_bytes);

  // The same without copying the units: they are read where `file_bytes` holds them (on a
  // little-endian host; elsewhere, or where they are not aligned, they are copied). The bytes
  // keep their values, but must not change and must outlive the object and its moves.
  // REQUIRES: file_bytes[0, size) starts with FF FE.
  static Utf16Names OverBytes(char* file_bytes, size_t size);

  // The code page 932 view of the file: every unit converted on its own, with best fit.
  const std::string& view() const { return view_; }

  // The units whose view bytes are view()[begin, end).
  // REQUIRES: begin <= end <= view().size(), both at the start of a unit's bytes (or the end).
  std::u16string_view UnitsOf(size_t begin, size_t end) const;

 private:
  Utf16Names() = default;
  std::u16string_view units() const {
    return borrowed_ != nullptr ? std::u16string_view(borrowed_, borrowed_size_)
                                : std::u16string_view(owned_);
  }
  void MakeView();
  // The index of the unit whose view bytes start at `offset` (or the count, at the end).
  size_t UnitAt(size_t offset) const;

  std::u16string owned_;
  const char16_t* borrowed_ = nullptr;  // units in the caller's bytes; owned_ is then empty
  size_t borrowed_size_ = 0;
  std::vector<uint32_t> index_;  // where the view bytes of every kStride-th unit start
  std::string view_;
};

}  // namespace morvale::ini
