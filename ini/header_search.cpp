#include "ini/header_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ini/bytes.h"
#include "ini/search_avx2.h"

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
  // A header named by an ASCII argument holds the same number of bytes: a byte outside ASCII
  // never folds into it (see above), so each of its bytes stands for one of the argument's.
  const bool ascii = std::all_of(name.begin(), name.end(), [](char b) {
    return static_cast<unsigned char>(b) > 0x20 && static_cast<unsigned char>(b) < 0x7F;
  });
  if (ascii && name.size() + 1 <= kMaxEndOffset) filter.end_offset_ = name.size() + 1;
  return filter;
}

namespace {

// A '[' that the vector loops below stop at: for any(), one that is no second byte (the byte
// before it is below 0x80, as line breaks and blanks are and lead bytes are not); for a name,
// one followed by a blank or other control byte, or by nothing, or by the name's first byte with
// (when end_offset() is set) ']', a control byte or nothing where the name would end.
bool IsCandidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  if (text[i] != '[') return false;
  if (filter.any()) return i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80;
  if (i + 1 == text.size()) return true;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  if (next <= 0x20) return true;
  if (static_cast<char>(next | static_cast<unsigned char>(filter.fold())) != filter.first()) {
    return false;
  }
  const size_t end = i + filter.end_offset();
  if (filter.end_offset() == 0 || end >= text.size()) return true;
  return text[end] == ']' || static_cast<unsigned char>(text[end]) <= 0x20;
}

// The byte limit below which the byte where the name ends lets a candidate through: 0x20, or
// 0xFF (every byte) when that byte is not looked at; and how far on the loops must be able to load.
unsigned char EndLimit(const HeaderFilter& filter) {
  return filter.end_offset() == 0 ? 0xFF : 0x20;
}
size_t Reach(const HeaderFilter& filter) { return std::max<size_t>(filter.end_offset(), 1); }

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
    // As in the AVX2 loop below: each byte 0 where a candidate starts.
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    const __m128i control = _mm_set1_epi8(0x20);
    const __m128i close = _mm_set1_epi8(']');
    const __m128i end_limit = _mm_set1_epi8(static_cast<char>(EndLimit(filter)));
    const size_t end = Reach(filter);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 32 + end <= size; i += 32) {
      auto at = [&](size_t k) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + end));
        const __m128i not_first = _mm_xor_si128(_mm_or_si128(next, fold), first);
        const __m128i not_end =
            _mm_min_epu8(_mm_xor_si128(after, close), _mm_subs_epu8(after, end_limit));
        const __m128i not_named =
            _mm_min_epu8(_mm_max_epu8(not_first, not_end), _mm_subs_epu8(next, control));
        return mask(_mm_cmpeq_epi8(_mm_max_epu8(_mm_xor_si128(here, bracket), not_named), zero));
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
    // "next byte above 0x20" and "not named", itself the larger of "next byte not the name's
    // first" and "name not ended" (the smaller of "not ']'" and "above the end limit"). Each
    // part is 0 when it does not hold.
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    const __m256i control = _mm256_set1_epi8(0x20);
    const __m256i close = _mm256_set1_epi8(']');
    const __m256i end_limit = _mm256_set1_epi8(static_cast<char>(EndLimit(filter)));
    const size_t end = Reach(filter);
    auto misses = [&](size_t k) __attribute__((target("avx2"))) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 1));
      const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + end));
      const __m256i not_first = _mm256_xor_si256(_mm256_or_si256(next, fold), first);
      const __m256i not_end =
          _mm256_min_epu8(_mm256_xor_si256(after, close), _mm256_subs_epu8(after, end_limit));
      const __m256i not_named =
          _mm256_min_epu8(_mm256_max_epu8(not_first, not_end), _mm256_subs_epu8(next, control));
      return _mm256_max_epu8(_mm256_xor_si256(here, bracket), not_named);
    };
    const size_t found = Avx2FirstCandidate(&i, size, end, misses);
    if (found != std::string_view::npos) return found;
  }
  return Sse2Candidate(text, i, filter);
}

#endif

// The first candidate at or after `i`, or npos.
size_t NextCandidate(std::string_view text, size_t i, const HeaderFilter& filter,
                     SearchWidth width) {
  switch (LoopFor(width)) {
#if defined(__x86_64__)
    case SearchLoop::kAvx2:
      return Avx2Candidate(text, i, filter);
    case SearchLoop::kSse2:
      return Sse2Candidate(text, i, filter);
#endif
    default:
      return ScalarCandidate(text, i, filter);
  }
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
