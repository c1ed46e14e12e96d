// The step the AVX-512 loops of the byte searches (header_search, key_search) share: 128 bytes at
// a time, each 64 turned by the search's own test into a mask of the bytes where a candidate
// starts, narrowed where it found any, and each candidate left checked in place.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ini/search_avx2.h"

namespace morvale::ini {

// From *i on, 128 bytes a step while *i + 128 + reach <= size (the tests load `reach` bytes past a
// step):
// - `hits(k)` gives for the 64 bytes at k a mask with a bit set at each byte where a candidate may
//   start, by the tests that every step runs;
// - `refine(k)` gives for the same bytes the mask of the further tests, which cost more and run
//   only where `hits` found some: a text dense with bytes that pass the first tests (paths that
//   end in a name's last letter) then costs a few more compares a step, not a return per byte;
// - `take(j)` checks the candidate at j in full and gives what the search returns, or npos to go
//   on (without leaving the loop).
// Returns the first result of `take`, or npos with *i at the first step that no longer fits (for a
// narrower loop to go on from).
// REQUIRES: only from code compiled for AVX-512BW (target("avx512f,avx512bw")), on a processor
// that has it.
// With `crowded` given, the loop also gives up, returning npos with *i at the step it reached and
// *crowded true, once more of its steps have run the refine than a quarter of them and four more:
// the text then passes the first tests too often for them to pay (each such step a branch the
// processor mispredicts as often as not), and a search with other tests may go on from there.
// `align_to` is the address of the searched bytes' start, less the offset of the load that a step
// should take from one cache line: the loop's steps start where `align_to + k` is at a 64-byte
// boundary, so that load reads one line, not two (the bytes before the first boundary are one
// shorter step).
template <typename Hits, typename Refine, typename Take>
__attribute__((target("avx512f,avx512bw"))) inline size_t Avx512Find(
    uintptr_t align_to, size_t* i, size_t size, size_t reach, const Hits& hits,
    const Refine& refine, const Take& take, bool* crowded = nullptr) {
  size_t k = *i;
  const size_t head = (64 - ((align_to + k) & 63)) & 63;
  if (head != 0 && k + 64 + reach <= size) {
    const uint64_t before_boundary = (uint64_t{1} << head) - 1;
    uint64_t m = _cvtmask64_u64(hits(k)) & before_boundary;
    if (m != 0) m &= _cvtmask64_u64(refine(k));
    for (; m != 0; m &= m - 1) {
      const size_t found = take(k + static_cast<size_t>(__builtin_ctzll(m)));
      if (found != std::string_view::npos) return found;
    }
    k += head;
  }
  size_t refined = 0;
  for (; k + 128 + reach <= size; k += 128) {
    const __mmask64 a = hits(k);
    const __mmask64 b = hits(k + 64);
    if (_kortestz_mask64_u8(a, b) != 0) continue;
    if (crowded != nullptr && ++refined * 4 > (k - *i) / 128 + 16) {
      *crowded = true;
      break;
    }
    // Both halves refined at once, the masks kept in mask registers until one holds a candidate:
    // which half holds them is no branch to predict.
    const __mmask64 low = _kand_mask64(a, refine(k));
    const __mmask64 high = _kand_mask64(b, refine(k + 64));
    if (_kortestz_mask64_u8(low, high) != 0) continue;
    for (uint64_t m = _cvtmask64_u64(low); m != 0; m &= m - 1) {
      const size_t found = take(k + static_cast<size_t>(__builtin_ctzll(m)));
      if (found != std::string_view::npos) return found;
    }
    for (uint64_t m = _cvtmask64_u64(high); m != 0; m &= m - 1) {
      const size_t found = take(k + 64 + static_cast<size_t>(__builtin_ctzll(m)));
      if (found != std::string_view::npos) return found;
    }
  }
  *i = k;
  return std::string_view::npos;
}

}  // namespace morvale::ini

#endif
