#include "platform/posix/ntfs_order.h"

#include <algorithm>

#include "runtime/text_compare.h"

namespace morvale {

namespace {

// A name and the key of its upper-cased units [4 * depth, 4 * depth + 4).
struct Item {
  uint64_t key;
  uint32_t index;  // into the listing
};

char16_t Upper(char16_t unit) {
  if (unit < 0x80) return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
  return UpperCase(unit);
}

// Units [4 * depth, 4 * depth + 4) of the upper-cased name packed so that the integers order as
// the units do; a place past the name's end is 0, below every unit a file name holds.
uint64_t Chunk(std::u16string_view name, size_t depth) {
  uint64_t key = 0;
  for (size_t p = 4 * depth; p < 4 * depth + 4; ++p) {
    key = (key << 16) | (p < name.size() ? Upper(name[p]) : 0u);
  }
  return key;
}

// Sorts items[0, n) by key, a byte at a time from the least significant, skipping the bytes on
// which all keys agree; `scratch` holds n items.
void RadixSort(Item* items, Item* scratch, size_t n) {
  uint64_t any = 0;
  uint64_t all = ~uint64_t{0};
  for (size_t i = 0; i < n; ++i) {
    any |= items[i].key;
    all &= items[i].key;
  }
  const uint64_t varying = any ^ all;
  // Each pass moves the items from one buffer to the other; they end where they started.
  Item* from = items;
  Item* to = scratch;
  for (unsigned shift = 0; shift < 64; shift += 8) {
    if (((varying >> shift) & 0xFF) == 0) continue;
    size_t start[257] = {};
    for (size_t i = 0; i < n; ++i) ++start[((from[i].key >> shift) & 0xFF) + 1];
    for (size_t b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (size_t i = 0; i < n; ++i) to[start[(from[i].key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// Sorts items[0, n), whose names agree in their first 4 * depth upper-cased units.
void SortItems(const NtfsListing& names, Item* items, Item* scratch, size_t n, size_t depth) {
  const auto before = [&names](const Item& a, const Item& b) {
    return ListsBefore(names.Name(a.index), names.Name(b.index));
  };
  if (n <= 16) {
    std::sort(items, items + n, before);
    return;
  }
  for (size_t i = 0; i < n; ++i) items[i].key = Chunk(names.Name(items[i].index), depth);
  RadixSort(items, scratch, n);
  const size_t end = 4 * depth + 4;
  for (size_t lo = 0; lo < n;) {
    size_t hi = lo + 1;
    bool longer = names.Name(items[lo].index).size() > end;
    while (hi < n && items[hi].key == items[lo].key) {
      longer = longer || names.Name(items[hi].index).size() > end;
      ++hi;
    }
    if (hi - lo > 1) {
      if (longer) {
        SortItems(names, items + lo, scratch + lo, hi - lo, depth + 1);
      } else {
        std::sort(items + lo, items + hi, before);  // names that upper-case alike: by code unit
      }
    }
    lo = hi;
  }
}

}  // namespace

bool ListsBefore(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const char16_t upper_a = Upper(a[i]);
    const char16_t upper_b = Upper(b[i]);
    if (upper_a != upper_b) return upper_a < upper_b;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void NtfsListing::Add(std::u16string_view name) {
  start_.push_back(static_cast<uint32_t>(units_.size()));
  units_.append(name);
}

std::vector<File> NtfsListing::Files() const {
  std::vector<Item> items(size());
  for (size_t i = 0; i < items.size(); ++i) items[i] = Item{0, static_cast<uint32_t>(i)};
  std::vector<Item> scratch(items.size());
  SortItems(*this, items.data(), scratch.data(), items.size(), 0);
  std::vector<File> files;
  files.reserve(items.size());
  std::u16string name;
  for (const Item& item : items) {
    name.assign(Name(item.index));
    files.emplace_back(name);
  }
  return files;
}

void SortAsNtfsLists(std::vector<File>& files) {
  NtfsListing listing;
  for (const File& file : files) listing.Add(file.Name());
  files = listing.Files();
}

}  // namespace morvale
