#include "ini/list.h"

#include "ini/bytes.h"

namespace morvale::ini {

void ListWriter::Put(char c) {
  // Room is kept for the final NUL; what does not fit is only counted.
  if (length_ + 1 < size_) buffer_[length_] = c;
  ++length_;
}

void ListWriter::Append(std::string_view bytes) {
  for (const char c : bytes) Put(c);
}

void ListWriter::EndItem() { Put('\0'); }

uint32_t ListWriter::Finish() {
  if (size_ == 0) return 0;
  // A list is whole only with a byte to spare after its
  // final NUL; one that just fits comes back cut like one that does not.
  if (length_ == 0 || length_ + 2 <= size_) {
    buffer_[length_] = '\0';
    if (length_ == 0 && empty_ == Empty::kTwoNuls && size_ >= 2) buffer_[1] = '\0';
    return static_cast<uint32_t>(length_);
  }
  if (size_ < 2) {
    buffer_[0] = '\0';
    return 0;
  }
  // The cut falls in the last item written; from the NUL before it (a character boundary), keep
  // whole characters only. Byte `cut` was written, so a character it completes is seen.
  const size_t cut = size_ - 2;
  size_t start = cut;
  while (start > 0 && buffer_[start - 1] != '\0') --start;
  const std::string_view item(buffer_ + start, cut + 1 - start);
  for (size_t pos = start + CutWithoutSplitting(item, cut - start); pos <= cut + 1; ++pos) {
    buffer_[pos] = '\0';
  }
  return static_cast<uint32_t>(cut);
}

}  // namespace morvale::ini
