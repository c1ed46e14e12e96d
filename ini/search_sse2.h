// The step the SSE2 loops of the byte searches (header_search, key_search) share: 32 bytes at a
// time, each 16 turned by the search's own test into 0 where a candidate starts, narrowed where it
// found any, and each candidate left checked in place.
#pragma once

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvale::ini {

// As Avx2Find, 32 bytes a step while *i + 32 + reach <= size: `misses(k)` for the 16 bytes at k,
// `refine(k)` the mask of the further tests for the 32 bytes at k.
// With `crowded` given, the loop gives up as Avx512Find's does (counting steps of 32 bytes), but
// only once more than half of its steps and four more have run the refine: its second tests cost
// it more than the first, in four vectors a step.
template <typename Misses, typename Refine, typename Take>
inline size_t Sse2Find(size_t* i, size_t size, size_t reach, const Misses& misses,
                       const Refine& refine, const Take& take, bool* crowded = nullptr) {
  const __m128i zero = _mm_setzero_si128();
  auto hits = [&](size_t k) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses(k), zero)));
  };
  size_t k = *i;
  size_t refined = 0;
  for (; k + 32 + reach <= size; k += 32) {
    const uint32_t found = hits(k) | hits(k + 16) << 16;
    if (found == 0) continue;
    if (crowded != nullptr && ++refined * 2 > (k - *i) / 32 + 8) {
      *crowded = true;
      break;
    }
    for (uint32_t m = found & refine(k); m != 0; m &= m - 1) {
      const size_t at = take(k + static_cast<size_t>(__builtin_ctz(m)));
      if (at != std::string_view::npos) return at;
    }
  }
  *i = k;
  return std::string_view::npos;
}

// The mask (a bit a byte) of the bytes that are 0 in `misses(k)` and `misses(k + 16)`: what a
// Refine gives for 32 bytes, from a test in 16-byte vectors.
template <typename Misses>
inline uint32_t Sse2Zeros32(size_t k, const Misses& misses) {
  const __m128i zero = _mm_setzero_si128();
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses(k), zero))) |
         static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses(k + 16), zero))) << 16;
}

}  // namespace morvale::ini

#endif
