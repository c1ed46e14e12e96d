// The order in which Windows lists an NTFS folder, for the POSIX file-system object's listing:
// names compared with every UTF-16 code unit upper-cased (the simple upper case of each), then,
// for names that upper-case alike (which only a case-sensitive file system holds side by side),
// by code unit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvale {

// True when a file named `a` is listed before one named `b`.
bool ListsBefore(std::u16string_view a, std::u16string_view b);

// The names of a listing, gathered one after another in one buffer and handed out as files in
// that order. A folder may hold a hundred thousand files: the names are sorted by their
// upper-cased units four at a time, as 64-bit keys in radix passes, and compared whole only in
// small groups; no name is copied into a string of its own until it is handed out.
class NtfsListing {
 public:
  void Add(std::u16string_view name);
  // The files, sorted.
  std::vector<File> Files() const;

  size_t size() const { return start_.size(); }
  std::u16string_view Name(size_t i) const {
    const size_t end = i + 1 < start_.size() ? start_[i + 1] : units_.size();
    return std::u16string_view(units_).substr(start_[i], end - start_[i]);
  }

 private:
  std::u16string units_;
  std::vector<uint32_t> start_;
};

// `files` put in that order.
void SortAsNtfsLists(std::vector<File>& files);

}  // namespace morvale
