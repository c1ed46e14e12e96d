#include "ini/utf16_names.h"

#include <algorithm>

#include "cp932/codec.h"
#include "cp932/convert.h"

namespace morvale::ini {

Utf16Names::Utf16Names(std::string_view file_bytes) {
  const std::string_view body = file_bytes.substr(2);
  units_.resize(body.size() / 2);
  for (size_t i = 0; i < units_.size(); ++i) {
    units_[i] = static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                      (static_cast<unsigned char>(body[2 * i + 1]) << 8));
  }
  view_ = EncodeCp932(units_);
  // Each unit converts on its own to one byte, or to two that start with a lead byte (no single
  // byte of code page 932 is one).
  view_offset_.reserve(units_.size() + 1);
  size_t offset = 0;
  for (size_t i = 0; i < units_.size(); ++i) {
    view_offset_.push_back(static_cast<uint32_t>(offset));
    offset += IsCp932LeadByte(static_cast<unsigned char>(view_[offset])) ? 2 : 1;
  }
  view_offset_.push_back(static_cast<uint32_t>(offset));
}

std::u16string_view Utf16Names::UnitsOf(size_t begin, size_t end) const {
  const auto first = std::lower_bound(view_offset_.begin(), view_offset_.end(), begin);
  const auto last = std::lower_bound(first, view_offset_.end(), end);
  const auto index = static_cast<size_t>(first - view_offset_.begin());
  return std::u16string_view(units_).substr(index, static_cast<size_t>(last - first));
}

}  // namespace morvale::ini
