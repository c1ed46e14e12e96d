// FileBytes: the bytes of one file as a read left them, in a buffer that is never zero-filled
// before the read fills it (for a file of many megabytes that extra pass costs a good part of
// what the read itself does).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace morvale::posix {

class FileBytes {
 public:
  FileBytes() = default;

  // Room for at least `room` bytes, the first size() kept; returns the start of the buffer, or
  // null (the buffer as it was) when the memory cannot be had: never throws. What lies beyond
  // size() is undefined until written.
  char* Room(size_t room) {
    if (room > room_) {
      std::unique_ptr<char[]> grown(new (std::nothrow) char[room]);
      if (!grown) return nullptr;
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
      room_ = room;
    }
    return data_.get();
  }
  // The first `size` bytes of the room are the file. REQUIRES: size <= the room made.
  void SetSize(size_t size) { size_ = size; }

  // False, holding nothing, when the memory cannot be had.
  bool Assign(std::string_view bytes) {
    size_ = 0;
    if (bytes.empty()) return true;
    char* data = Room(bytes.size());
    if (data == nullptr) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    size_ = bytes.size();
    return true;
  }

  size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  size_t room_ = 0;
  size_t size_ = 0;
};

}  // namespace morvale::posix
