// ListWriter: builds the NUL-separated lists of the private-profile functions straight into the
// caller's buffer, with Windows' rules for a list that does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvale::ini {

// Each item is followed by a NUL, the list by one more. Finish() returns the list's length without
// that last NUL when the buffer holds the list, its last NUL and one byte more. Any other list is
// cut, also one that fits exactly (size = length + 1): as Windows does, the cut list is the first
// size-2 bytes (never half of a double-byte character) and two NULs, and the count is size-2; below
// size 2 the count is 0 (with size 1, one NUL). An empty list is one NUL, or two where asked for.
// IniReadTest.ListsOfNamesAndEntries and IniReadTest.ListCutNeverSplitsADoubleByteCharacter show
// each case; the wincompare case list.exact-fit holds the exact fit to Windows' own functions.
class ListWriter {
 public:
  enum class Empty { kOneNul, kTwoNuls };

  // REQUIRES: buffer holds `size` bytes (buffer may be null when size is 0).
  ListWriter(char* buffer, uint32_t size, Empty empty = Empty::kOneNul)
      : buffer_(buffer), size_(size), empty_(empty) {}

  // Appends `bytes` to the current item.
  void Append(std::string_view bytes);
  // Ends the current item with its NUL.
  void EndItem();
  // Writes the final NUL(s) and returns the count described above.
  uint32_t Finish();

 private:
  void Put(char c);

  char* buffer_;
  size_t size_;
  Empty empty_;
  size_t length_ = 0;  // bytes of the whole list so far, NULs of the items included
};

}  // namespace morvale::ini
