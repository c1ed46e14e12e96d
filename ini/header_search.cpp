#include "ini/header_search.h"

#include <cstdint>
#include <cstring>

#include "ini/bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvale::ini {

HeaderFilter HeaderFilter::ForName(std::string_view name) {
  HeaderFilter filter;
  if (name.empty()) return filter;
  const auto c = static_cast<unsigned char>(name.front());
  // Only a printable ASCII first byte can be looked for: no character of code page 932 outside
  // ASCII upper-cases to one inside it, so a header whose name starts with another byte never
  // matches. Blanks are where the trimmed names of the file never start.
  if (c <= 0x20 || c >= 0x7F) return filter;
  const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  filter.fold_ = letter ? 0x20 : 0;
  filter.first_ = static_cast<char>(c | static_cast<unsigned char>(filter.fold_));
  return filter;
}

namespace {

// A '[' that the vector loops below stop at: for any(), one that is no second byte (the byte
// before it is below 0x80, as line breaks and blanks are and lead bytes are not); for a name,
// one followed by a blank or other control byte, by the name's first byte, or by nothing.
bool IsCandidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  if (text[i] != '[') return false;
  if (filter.any()) return i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80;
  if (i + 1 == text.size()) return true;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next <= 0x20 ||
         static_cast<char>(next | static_cast<unsigned char>(filter.fold())) == filter.first();
}

size_t ScalarCandidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  while (i < text.size()) {
    const void* bracket = std::memchr(text.data() + i, '[', text.size() - i);
    if (bracket == nullptr) return std::string_view::npos;
    i = static_cast<size_t>(static_cast<const char*>(bracket) - text.data());
    if (IsCandidate(text, i, filter)) return i;
    ++i;
  }
  return std::string_view::npos;
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2, which every x86-64 processor has.
size_t Sse2Candidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m128i bracket = _mm_set1_epi8('[');
  auto mask = [](__m128i bytes) { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); };
  if (filter.any()) {
    if (i == 0) {
      if (size > 0 && IsCandidate(text, 0, filter)) return 0;
      i = 1;
    }
    for (; i + 32 <= size; i += 32) {
      auto at = [&](size_t k) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
        return mask(_mm_andnot_si128(before, _mm_cmpeq_epi8(here, bracket)));
      };
      const uint32_t hits = at(i) | at(i + 16) << 16;
      if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(hits));
    }
  } else {
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    const __m128i control = _mm_set1_epi8(0x20);
    for (; i + 33 <= size; i += 32) {
      auto at = [&](size_t k) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
        const __m128i named = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(next, fold), first),
                                           _mm_cmpeq_epi8(_mm_max_epu8(next, control), control));
        return mask(_mm_and_si128(_mm_cmpeq_epi8(here, bracket), named));
      };
      const uint32_t hits = at(i) | at(i + 16) << 16;
      if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(hits));
    }
  }
  return ScalarCandidate(text, i, filter);
}

// The same, 64 bytes a step with AVX2.
__attribute__((target("avx2"))) size_t Avx2Candidate(std::string_view text, size_t i,
                                                     const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m256i bracket = _mm256_set1_epi8('[');
  auto mask = [](__m256i bytes) __attribute__((target("avx2"))) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(bytes)));
  };
  if (filter.any()) {
    if (i == 0) {
      if (size > 0 && IsCandidate(text, 0, filter)) return 0;
      i = 1;
    }
    for (; i + 64 <= size; i += 64) {
      auto at = [&](size_t k) __attribute__((target("avx2"))) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
        return mask(_mm256_andnot_si256(before, _mm256_cmpeq_epi8(here, bracket)));
      };
      const uint64_t hits = at(i) | at(i + 32) << 32;
      if (hits != 0) return i + static_cast<size_t>(__builtin_ctzll(hits));
    }
  } else {
    // Each byte becomes 0 where a candidate starts: the larger of "not '['" and the smaller of
    // "next byte not the name's first" and "next byte above 0x20" (both 0 when they hold).
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    const __m256i control = _mm256_set1_epi8(0x20);
    auto misses = [&](size_t k) __attribute__((target("avx2"))) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 1));
      const __m256i not_first = _mm256_xor_si256(_mm256_or_si256(next, fold), first);
      const __m256i not_control = _mm256_subs_epu8(next, control);
      return _mm256_max_epu8(_mm256_xor_si256(here, bracket),
                             _mm256_min_epu8(not_first, not_control));
    };
    const __m256i zero = _mm256_setzero_si256();
    auto hits = [&](__m256i m) __attribute__((target("avx2"))) {
      return mask(_mm256_cmpeq_epi8(m, zero));
    };
    for (; i + 129 <= size; i += 128) {
      const __m256i a = misses(i);
      const __m256i b = misses(i + 32);
      const __m256i c = misses(i + 64);
      const __m256i d = misses(i + 96);
      const __m256i all = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
      if (_mm256_testz_si256(_mm256_cmpeq_epi8(all, zero), _mm256_cmpeq_epi8(all, zero))) continue;
      const uint64_t low = hits(a) | hits(b) << 32;
      if (low != 0) return i + static_cast<size_t>(__builtin_ctzll(low));
      return i + 64 + static_cast<size_t>(__builtin_ctzll(hits(c) | hits(d) << 32));
    }
  }
  return Sse2Candidate(text, i, filter);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#endif

// The first candidate at or after `i`, or npos.
size_t NextCandidate(std::string_view text, size_t i, const HeaderFilter& filter,
                     SearchWidth width) {
#if defined(__x86_64__)
  if (width == SearchWidth::kWidest && HasAvx2()) return Avx2Candidate(text, i, filter);
  if (width != SearchWidth::kBytes) return Sse2Candidate(text, i, filter);
#else
  (void)width;
#endif
  return ScalarCandidate(text, i, filter);
}

}  // namespace

size_t FindHeaderLine(std::string_view text, size_t pos, const HeaderFilter& filter,
                      SearchWidth width) {
  for (size_t i = NextCandidate(text, pos, filter, width); i != std::string_view::npos;
       i = NextCandidate(text, i + 1, filter, width)) {
    // The '[' begins a header line when only blanks stand between it and the line's start.
    size_t begin = i;
    while (begin > pos && IsBlank(text[begin - 1])) --begin;
    if (begin == pos || IsLineBreak(text[begin - 1])) return begin;
  }
  return std::string_view::npos;
}

}  // namespace morvale::ini
