// The step the AVX-512 loops of the byte searches (header_search, key_search) share: 128 bytes at
// a time, each 64 turned by the search's own test into a mask of the bytes where a candidate
// starts, up to the first.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvale::ini {

// From *i on, 128 bytes a step while *i + 128 + reach <= size (the test loads `reach` bytes past
// a step): `hits(k)` gives for the 64 bytes at k a mask with a bit set at each byte where a
// candidate starts. Returns the first such byte, or npos with *i at the first step that no longer
// fits (for a narrower loop to go on from).
// REQUIRES: only from code compiled for AVX-512BW (target("avx512f,avx512bw")), on a processor
// that has it.
template <typename Hits>
__attribute__((target("avx512f,avx512bw"))) inline size_t Avx512FirstCandidate(size_t* i,
                                                                               size_t size,
                                                                               size_t reach,
                                                                               const Hits& hits) {
  size_t k = *i;
  for (; k + 128 + reach <= size; k += 128) {
    const __mmask64 a = hits(k);
    const __mmask64 b = hits(k + 64);
    if (_kortestz_mask64_u8(a, b) != 0) continue;
    if (a != 0) return k + static_cast<size_t>(__builtin_ctzll(a));
    return k + 64 + static_cast<size_t>(__builtin_ctzll(b));
  }
  *i = k;
  return std::string_view::npos;
}

}  // namespace morvale::ini

#endif
