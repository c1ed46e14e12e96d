// The step the AVX2 loops of the byte searches (header_search, key_search) share: 128 bytes at a
// time, each 32 turned by the search's own test into 0 where a candidate starts, narrowed where it
// found any, and each candidate left checked in place.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvale::ini {

// The address of `p`, for the loops' alignment (see Avx512Find).
inline uintptr_t Address(const char* p) { return reinterpret_cast<uintptr_t>(p); }

// From *i on, 128 bytes a step while *i + 128 + reach <= size (the tests load `reach` bytes past
// a step): `misses(k)` gives for the 32 bytes at k a vector that is 0 at each byte where a
// candidate may start; `refine(k)` the mask (a bit a byte) of the further tests for the 64 bytes
// at k, run only where `misses` found some; `take(j)` checks the candidate at j in full and gives
// what the search returns, or npos to go on (see Avx512Find). Returns the first result of `take`,
// or npos with *i at the first step that no longer fits (for a narrower loop to go on from).
// REQUIRES: only from code compiled for AVX2 (target("avx2")), on a processor that has it.
// With `crowded` given, the loop gives up as Avx512Find's does.
// `align_to + k` is at a 64-byte boundary at each step, as in Avx512Find.
template <typename Misses, typename Refine, typename Take>
__attribute__((target("avx2"))) inline size_t Avx2Find(uintptr_t align_to, size_t* i, size_t size,
                                                       size_t reach, const Misses& misses,
                                                       const Refine& refine, const Take& take,
                                                       bool* crowded = nullptr) {
  const __m256i zero = _mm256_setzero_si256();
  auto hits = [&](__m256i m) __attribute__((target("avx2"))) {
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, zero))));
  };
  size_t k = *i;
  const size_t head = (64 - ((align_to + k) & 63)) & 63;
  if (head != 0 && k + 64 + reach <= size) {
    const uint64_t before_boundary = (uint64_t{1} << head) - 1;
    uint64_t m = (hits(misses(k)) | hits(misses(k + 32)) << 32) & before_boundary;
    if (m != 0) m &= refine(k);
    for (; m != 0; m &= m - 1) {
      const size_t at = take(k + static_cast<size_t>(__builtin_ctzll(m)));
      if (at != std::string_view::npos) return at;
    }
    k += head;
  }
  size_t refined = 0;
  for (; k + 128 + reach <= size; k += 128) {
    const __m256i a = misses(k);
    const __m256i b = misses(k + 32);
    const __m256i c = misses(k + 64);
    const __m256i d = misses(k + 96);
    const __m256i all = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
    const __m256i found = _mm256_cmpeq_epi8(all, zero);
    if (_mm256_testz_si256(found, found)) continue;
    if (crowded != nullptr && ++refined * 4 > (k - *i) / 128 + 16) {
      *crowded = true;
      break;
    }
    // Both halves refined at once: which of them holds candidates is no branch to predict.
    const uint64_t low = (hits(a) | hits(b) << 32) & refine(k);
    const uint64_t high = (hits(c) | hits(d) << 32) & refine(k + 64);
    if ((low | high) == 0) continue;
    for (uint64_t m = low; m != 0; m &= m - 1) {
      const size_t at = take(k + static_cast<size_t>(__builtin_ctzll(m)));
      if (at != std::string_view::npos) return at;
    }
    for (uint64_t m = high; m != 0; m &= m - 1) {
      const size_t at = take(k + 64 + static_cast<size_t>(__builtin_ctzll(m)));
      if (at != std::string_view::npos) return at;
    }
  }
  *i = k;
  return std::string_view::npos;
}

}  // namespace morvale::ini

#endif
