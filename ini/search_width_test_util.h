// What the tests of the byte searches (header_search, key_search) share: the widths each search is
// run at, their names for failure messages, line starts to search from, and the random texts made
// of fragments that put the bytes a search looks for in every position it may meet them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ini/scan.h"
#include "ini/search_width.h"

namespace morvale::ini {

inline constexpr size_t kNone = std::string_view::npos;

// Every width, so that each of the search's loops runs on any machine that has it (a width the
// processor lacks runs the next narrower loop; search_width_test says which are missing here).
inline constexpr SearchWidth kWidths[] = {SearchWidth::kWidest, SearchWidth::kAvx512,
                                          SearchWidth::kAvx2, SearchWidth::kSse2,
                                          SearchWidth::kBytes};

inline const char* WidthName(SearchWidth width) {
  switch (width) {
    case SearchWidth::kWidest:
      return "widest";
    case SearchWidth::kAvx512:
      return "avx512bw";
    case SearchWidth::kAvx2:
      return "avx2";
    case SearchWidth::kSse2:
      return "sse2";
    case SearchWidth::kBytes:
      return "bytes";
  }
  return "";
}

// The start of each line of `text`, then the end of the text (where a search may also start).
inline std::vector<size_t> LineStarts(std::string_view text) {
  std::vector<size_t> starts;
  ForEachSpan(text, 0, text.size(), [&](const LineSpan& span) { starts.push_back(span.begin); });
  starts.push_back(text.size());
  return starts;
}

// `count` fragments picked from `fragments` by a linear congruential generator seeded with
// `seed`, joined: the same text for the same seed on every machine.
// REQUIRES: !fragments.empty().
inline std::string FragmentText(uint32_t seed, size_t count,
                                std::span<const char* const> fragments) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += fragments[(seed >> 16) % fragments.size()];
  }
  return text;
}

}  // namespace morvale::ini
