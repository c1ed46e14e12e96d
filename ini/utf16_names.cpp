#include "ini/utf16_names.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "cp932/codec.h"
#include "cp932/convert.h"

namespace morvale::ini {

namespace {

constexpr size_t kBomSize = 2;
// Units per index entry: a unit is found from its entry in at most this many steps.
constexpr size_t kStride = 256;
// Units converted at a time, so that the view is written once at its exact size.
constexpr size_t kPiece = size_t{64} << 10;

}  // namespace

Utf16Names::Utf16Names(std::string_view file_bytes) {
  const std::string_view body = file_bytes.substr(kBomSize);
  owned_.resize(body.size() / 2);
  for (size_t i = 0; i < owned_.size(); ++i) {
    owned_[i] = static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                      (static_cast<unsigned char>(body[2 * i + 1]) << 8));
  }
  MakeView();
}

Utf16Names Utf16Names::OverBytes(char* file_bytes, size_t size) {
  char* const body = file_bytes + kBomSize;
  const size_t count = (size - kBomSize) / 2;
  if (std::endian::native != std::endian::little ||
      reinterpret_cast<uintptr_t>(body) % alignof(char16_t) != 0) {
    return Utf16Names(std::string_view(file_bytes, size));
  }
  Utf16Names names;
  // memmove onto itself leaves every byte as it is and starts the life of the char16_t array
  // those bytes now hold (an implicit object creation), so the units may be read through it.
  names.borrowed_ = static_cast<const char16_t*>(std::memmove(body, body, count * 2));
  names.borrowed_size_ = count;
  names.MakeView();
  return names;
}

void Utf16Names::MakeView() {
  const std::u16string_view text = units();
  // Each unit converts on its own to one byte, or to two that start with a lead byte (no single
  // byte of code page 932 is one). The sizes first, so that the view is allocated once, exactly.
  const auto& encode = Cp932().encode;
  index_.reserve(text.size() / kStride + 1);
  size_t size = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % kStride == 0) index_.push_back(static_cast<uint32_t>(size));
    size += encode[text[i]] > 0xFF ? 2 : 1;
  }
  view_.reserve(size);
  for (size_t i = 0; i < text.size(); i += kPiece) view_ += EncodeCp932(text.substr(i, kPiece));
}

size_t Utf16Names::UnitAt(size_t offset) const {
  const auto entry = std::upper_bound(index_.begin(), index_.end(), offset);
  if (entry == index_.begin()) return 0;
  size_t unit = static_cast<size_t>(entry - index_.begin() - 1) * kStride;
  size_t at = *(entry - 1);
  while (at < offset) {
    at += IsCp932LeadByte(static_cast<unsigned char>(view_[at])) ? 2 : 1;
    ++unit;
  }
  return unit;
}

std::u16string_view Utf16Names::UnitsOf(size_t begin, size_t end) const {
  const size_t first = UnitAt(begin);
  return units().substr(first, UnitAt(end) - first);
}

}  // namespace morvale::ini
