#include "ini/header_search.h"

#include <cstdint>
#include <cstring>

#include "ini/bytes.h"
#include "ini/search_avx2.h"
#include "ini/search_avx512.h"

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
  filter.fold_ = IsAsciiLetter(c) ? 0x20 : 0;
  filter.first_ = static_cast<char>(c | static_cast<unsigned char>(filter.fold_));
  // A header named by an ASCII argument holds the same bytes: a byte outside ASCII never folds
  // into one of them (see above).
  filter.ascii_ = AsciiName::Of(name);
  return filter;
}

namespace {

constexpr size_t kNone = std::string_view::npos;

// The bytes the loops below stop at, each checked further by FindHeaderLine:
// - for any(), a '[' that is no second byte (the byte before it is below 0x80, as line breaks and
//   blanks are and lead bytes are not);
// - for an ASCII name, its last byte (case folded) followed by ']', a blank or other control byte,
//   or by nothing: where the name of a header that holds it ends;
// - for another name, a '[' followed by a blank or other control byte, by nothing, or by the
//   name's first byte.
bool IsCandidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  const auto here = static_cast<unsigned char>(text[i]);
  const bool last = i + 1 == text.size();
  const auto next = last ? 0 : static_cast<unsigned char>(text[i + 1]);
  if (filter.ascii()) {
    const AsciiName& name = *filter.ascii();
    if ((here | static_cast<unsigned char>(name.last_fold())) !=
        static_cast<unsigned char>(name.last())) {
      return false;
    }
    return last || next == ']' || next <= 0x20;
  }
  if (here != '[') return false;
  if (filter.any()) return i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80;
  return last || next <= 0x20 ||
         static_cast<char>(next | static_cast<unsigned char>(filter.fold())) == filter.first();
}

size_t ScalarCandidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  if (filter.ascii()) {
    for (; i < text.size(); ++i) {
      if (IsCandidate(text, i, filter)) return i;
    }
    return kNone;
  }
  while (i < text.size()) {
    const void* bracket = std::memchr(text.data() + i, '[', text.size() - i);
    if (bracket == nullptr) return kNone;
    i = static_cast<size_t>(static_cast<const char*>(bracket) - text.data());
    if (IsCandidate(text, i, filter)) return i;
    ++i;
  }
  return kNone;
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2, which every x86-64 processor has. Where a test needs the byte before
// a step's first, the loop starts at 1 (byte 0 is looked at alone).
size_t Sse2Candidate(std::string_view text, size_t i, const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i control = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  auto load = [p](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
  auto mask = [](__m128i bytes) { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); };
  auto step = [&](size_t reach, auto&& hits) {
    for (; i + 32 + reach <= size; i += 32) {
      const uint32_t found = hits(i) | hits(i + 16) << 16;
      if (found != 0) return i + static_cast<size_t>(__builtin_ctz(found));
    }
    return kNone;
  };
  size_t found = kNone;
  if (filter.ascii()) {
    // As in the AVX2 loop below: each byte 0 where a candidate starts.
    const __m128i fold = _mm_set1_epi8(filter.ascii()->last_fold());
    const __m128i last = _mm_set1_epi8(filter.ascii()->last());
    const __m128i close = _mm_set1_epi8(']');
    found = step(1, [&](size_t k) {
      const __m128i here = load(k);
      const __m128i next = load(k + 1);
      const __m128i not_last = _mm_xor_si128(_mm_or_si128(here, fold), last);
      const __m128i not_end =
          _mm_min_epu8(_mm_xor_si128(next, close), _mm_subs_epu8(next, control));
      return mask(_mm_cmpeq_epi8(_mm_max_epu8(not_last, not_end), zero));
    });
  } else if (filter.any()) {
    if (i == 0) {
      if (size > 0 && IsCandidate(text, 0, filter)) return 0;
      i = 1;
    }
    found = step(0, [&](size_t k) {
      return mask(_mm_andnot_si128(load(k - 1), _mm_cmpeq_epi8(load(k), bracket)));
    });
  } else {
    // Each byte 0 where a '[' is followed by a control byte or the name's first byte.
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    found = step(1, [&](size_t k) {
      const __m128i next = load(k + 1);
      const __m128i not_named = _mm_min_epu8(_mm_xor_si128(_mm_or_si128(next, fold), first),
                                             _mm_subs_epu8(next, control));
      return mask(_mm_cmpeq_epi8(_mm_max_epu8(_mm_xor_si128(load(k), bracket), not_named), zero));
    });
  }
  return found != kNone ? found : ScalarCandidate(text, i, filter);
}

// The same, 128 bytes a step with AVX2.
__attribute__((target("avx2"))) size_t Avx2Candidate(std::string_view text, size_t i,
                                                     const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m256i bracket = _mm256_set1_epi8('[');
  const __m256i control = _mm256_set1_epi8(0x20);
  auto load = [p](size_t k) __attribute__((target("avx2"))) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
  };
  size_t found = kNone;
  if (filter.ascii()) {
    // Each byte becomes 0 where a candidate starts: the larger of "not the name's last byte" and
    // "not followed by a byte that ends a name" (the smaller of "not ']'" and "above 0x20"). Each
    // part is 0 when it does not hold.
    const __m256i fold = _mm256_set1_epi8(filter.ascii()->last_fold());
    const __m256i last = _mm256_set1_epi8(filter.ascii()->last());
    const __m256i close = _mm256_set1_epi8(']');
    found = Avx2FirstCandidate(
        &i, size, 1, [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i here = load(k);
          const __m256i next = load(k + 1);
          const __m256i not_last = _mm256_xor_si256(_mm256_or_si256(here, fold), last);
          const __m256i not_end =
              _mm256_min_epu8(_mm256_xor_si256(next, close), _mm256_subs_epu8(next, control));
          return _mm256_max_epu8(not_last, not_end);
        });
  } else if (filter.any()) {
    if (i == 0) {
      if (size > 0 && IsCandidate(text, 0, filter)) return 0;
      i = 1;
    }
    // 0 where a '[' follows a byte below 0x80: the byte before, or "not '['", with its top bit
    // set is no candidate.
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    found = Avx2FirstCandidate(
        &i, size, 0, [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i not_bracket = _mm256_xor_si256(load(k), bracket);
          return _mm256_or_si256(not_bracket, _mm256_and_si256(load(k - 1), top));
        });
  } else {
    // 0 where a '[' is followed by a control byte or the name's first byte.
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    found = Avx2FirstCandidate(
        &i, size, 1, [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i next = load(k + 1);
          const __m256i not_named =
              _mm256_min_epu8(_mm256_xor_si256(_mm256_or_si256(next, fold), first),
                              _mm256_subs_epu8(next, control));
          return _mm256_max_epu8(_mm256_xor_si256(load(k), bracket), not_named);
        });
  }
  return found != kNone ? found : Sse2Candidate(text, i, filter);
}

// The same, 128 bytes a step with AVX-512BW, each test a mask of the bytes where a candidate
// starts. A name that is not all ASCII, which is rare, is looked for by the AVX2 loop.
__attribute__((target("avx512f,avx512bw"))) size_t Avx512Candidate(std::string_view text, size_t i,
                                                                   const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  auto load = [p](size_t k) __attribute__((target("avx512f,avx512bw"))) {
    return _mm512_loadu_si512(p + k);
  };
  size_t found = kNone;
  if (filter.ascii()) {
    // The name's last byte, then ']' or a byte up to 0x20.
    const __m512i fold = _mm512_set1_epi8(filter.ascii()->last_fold());
    const __m512i last = _mm512_set1_epi8(filter.ascii()->last());
    const __m512i close = _mm512_set1_epi8(']');
    const __m512i control = _mm512_set1_epi8(0x20);
    found = Avx512FirstCandidate(
        &i, size, 1, [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
          const __mmask64 at_last = _mm512_cmpeq_epi8_mask(_mm512_or_si512(load(k), fold), last);
          const __m512i next = load(k + 1);
          return _mm512_mask_cmple_epu8_mask(at_last, next, control) |
                 _mm512_mask_cmpeq_epi8_mask(at_last, next, close);
        });
  } else if (filter.any()) {
    if (i == 0) {
      if (size > 0 && IsCandidate(text, 0, filter)) return 0;
      i = 1;
    }
    // A '[' after a byte below 0x80.
    const __m512i bracket = _mm512_set1_epi8('[');
    const __m512i top = _mm512_set1_epi8(static_cast<char>(0x80));
    found = Avx512FirstCandidate(
        &i, size, 0, [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
          return _mm512_mask_cmplt_epu8_mask(_mm512_cmpeq_epi8_mask(load(k), bracket), load(k - 1),
                                             top);
        });
  } else {
    return Avx2Candidate(text, i, filter);
  }
  return found != kNone ? found : Avx2Candidate(text, i, filter);
}

#endif

// The first candidate at or after `i`, or npos.
size_t NextCandidate(std::string_view text, size_t i, const HeaderFilter& filter,
                     SearchWidth width) {
  switch (LoopFor(width)) {
#if defined(__x86_64__)
    case SearchLoop::kAvx512:
      return Avx512Candidate(text, i, filter);
    case SearchLoop::kAvx2:
      return Avx2Candidate(text, i, filter);
    case SearchLoop::kSse2:
      return Sse2Candidate(text, i, filter);
#endif
    default:
      return ScalarCandidate(text, i, filter);
  }
}

// The start of the line at or after `pos` when only blanks stand between it and `i`, else npos.
size_t LineStartBefore(std::string_view text, size_t pos, size_t i) {
  while (i > pos && IsBlank(text[i - 1])) --i;
  return i == pos || IsLineBreak(text[i - 1]) ? i : kNone;
}

// The start of the header line whose name, trimmed, may be `name` ending at `end`: the name's
// bytes, and before them blanks, a '[' and blanks up to the line's start; else npos.
size_t HeaderLineEndingAt(std::string_view text, size_t pos, size_t end, const AsciiName& name) {
  if (!name.EndsAt(text, pos, end)) return kNone;
  size_t i = end + 1 - name.bytes().size();
  while (i > pos && IsBlank(text[i - 1])) --i;
  if (i == pos || text[i - 1] != '[') return kNone;
  return LineStartBefore(text, pos, i - 1);
}

}  // namespace

size_t FindHeaderLine(std::string_view text, size_t pos, const HeaderFilter& filter,
                      SearchWidth width) {
  for (size_t i = NextCandidate(text, pos, filter, width); i != kNone;
       i = NextCandidate(text, i + 1, filter, width)) {
    // A '[' begins a header line when only blanks stand between it and the line's start.
    const size_t begin = filter.ascii() ? HeaderLineEndingAt(text, pos, i, *filter.ascii())
                                        : LineStartBefore(text, pos, i);
    if (begin != kNone) return begin;
  }
  return kNone;
}

}  // namespace morvale::ini
