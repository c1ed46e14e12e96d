#include "ini/key_search.h"

#include <cstdint>

#include "ini/bytes.h"
#include "ini/search_avx2.h"
#include "ini/search_avx512.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvale::ini {

std::optional<KeyFilter> KeyFilter::ForName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto c = static_cast<unsigned char>(name.front());
  // As for headers (see HeaderFilter::ForName): only a printable ASCII first byte can be looked
  // for, and a key named by an ASCII argument holds the argument's bytes.
  if (c <= 0x20 || c >= 0x7F) return std::nullopt;
  KeyFilter filter;
  filter.fold_ = IsAsciiLetter(c) ? 0x20 : 0;
  filter.first_ = static_cast<char>(c | static_cast<unsigned char>(filter.fold_));
  filter.ascii_ = AsciiName::Of(name);
  return filter;
}

namespace {

constexpr size_t kNone = std::string_view::npos;

// The bytes the loops below stop at, each checked further by FindKeyOrHeaderLine: a '[' at `pos`
// or after a blank or other control byte (never a second byte: lead bytes are above 0x80), which
// may begin a header; and
// - for an ASCII name, its last byte (case folded) followed by '=', a blank or other control
//   byte, or by nothing: where the name of a key that holds it ends;
// - for another name, its first byte (case folded) at `pos` or after a control byte.
bool IsCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  const auto here = static_cast<unsigned char>(text[i]);
  const bool line_may_start = i == pos || static_cast<unsigned char>(text[i - 1]) <= 0x20;
  if (here == '[' && line_may_start) return true;
  if (filter.ascii()) {
    const AsciiName& name = *filter.ascii();
    if ((here | static_cast<unsigned char>(name.last_fold())) !=
        static_cast<unsigned char>(name.last())) {
      return false;
    }
    if (i + 1 == text.size()) return true;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    return next == '=' || next <= 0x20;
  }
  return line_may_start &&
         static_cast<char>(here | static_cast<unsigned char>(filter.fold())) == filter.first();
}

size_t ScalarCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  for (; i < text.size(); ++i) {
    if (IsCandidate(text, pos, i, filter)) return i;
  }
  return kNone;
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2. The byte at `pos` is looked at alone, so that the loop may load the
// byte before each. Each byte becomes 0 where a candidate starts, each part of the test 0 where
// it holds: for an ASCII name the smaller of "no header" (the larger of "not '['" and "byte
// before above 0x20") and "no end of the name" (the larger of "not its last byte" and "not
// followed by '=' or a control byte"); for another name, the larger of "byte before above 0x20"
// and the smaller of "not '['" and "not the name's first byte".
size_t Sse2Candidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  if (i == pos) {
    if (i < size && IsCandidate(text, pos, i, filter)) return i;
    ++i;
  }
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i control = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  auto load = [p](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
  auto step = [&](size_t reach, auto&& misses) {
    auto hits = [&](size_t k) {
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses(k), zero)));
    };
    for (; i + 32 + reach <= size; i += 32) {
      const uint32_t found = hits(i) | hits(i + 16) << 16;
      if (found != 0) return i + static_cast<size_t>(__builtin_ctz(found));
    }
    return kNone;
  };
  size_t found = kNone;
  if (filter.ascii()) {
    const __m128i fold = _mm_set1_epi8(filter.ascii()->last_fold());
    const __m128i last = _mm_set1_epi8(filter.ascii()->last());
    const __m128i equals = _mm_set1_epi8('=');
    found = step(1, [&](size_t k) {
      const __m128i before = load(k - 1);
      const __m128i here = load(k);
      const __m128i next = load(k + 1);
      const __m128i no_header =
          _mm_max_epu8(_mm_xor_si128(here, bracket), _mm_subs_epu8(before, control));
      const __m128i no_end =
          _mm_max_epu8(_mm_xor_si128(_mm_or_si128(here, fold), last),
                       _mm_min_epu8(_mm_xor_si128(next, equals), _mm_subs_epu8(next, control)));
      return _mm_min_epu8(no_header, no_end);
    });
  } else {
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    found = step(0, [&](size_t k) {
      const __m128i here = load(k);
      const __m128i not_line = _mm_min_epu8(_mm_xor_si128(here, bracket),
                                            _mm_xor_si128(_mm_or_si128(here, fold), first));
      return _mm_max_epu8(_mm_subs_epu8(load(k - 1), control), not_line);
    });
  }
  return found != kNone ? found : ScalarCandidate(text, pos, i, filter);
}

// The same, 128 bytes a step with AVX2.
__attribute__((target("avx2"))) size_t Avx2Candidate(std::string_view text, size_t pos, size_t i,
                                                     const KeyFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  if (i == pos) {
    if (i < size && IsCandidate(text, pos, i, filter)) return i;
    ++i;
  }
  const __m256i bracket = _mm256_set1_epi8('[');
  const __m256i control = _mm256_set1_epi8(0x20);
  auto load = [p](size_t k) __attribute__((target("avx2"))) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
  };
  size_t found = kNone;
  if (filter.ascii()) {
    const __m256i fold = _mm256_set1_epi8(filter.ascii()->last_fold());
    const __m256i last = _mm256_set1_epi8(filter.ascii()->last());
    const __m256i equals = _mm256_set1_epi8('=');
    found = Avx2FirstCandidate(
        &i, size, 1, [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i before = load(k - 1);
          const __m256i here = load(k);
          const __m256i next = load(k + 1);
          const __m256i no_header =
              _mm256_max_epu8(_mm256_xor_si256(here, bracket), _mm256_subs_epu8(before, control));
          const __m256i no_end = _mm256_max_epu8(
              _mm256_xor_si256(_mm256_or_si256(here, fold), last),
              _mm256_min_epu8(_mm256_xor_si256(next, equals), _mm256_subs_epu8(next, control)));
          return _mm256_min_epu8(no_header, no_end);
        });
  } else {
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    found = Avx2FirstCandidate(
        &i, size, 0, [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i here = load(k);
          const __m256i not_line =
              _mm256_min_epu8(_mm256_xor_si256(here, bracket),
                              _mm256_xor_si256(_mm256_or_si256(here, fold), first));
          return _mm256_max_epu8(_mm256_subs_epu8(load(k - 1), control), not_line);
        });
  }
  return found != kNone ? found : Sse2Candidate(text, pos, i, filter);
}

// The same, 128 bytes a step with AVX-512BW, each test a mask of the bytes where a candidate
// starts. A name that is not all ASCII, which is rare, is looked for by the AVX2 loop.
__attribute__((target("avx512f,avx512bw"))) size_t Avx512Candidate(std::string_view text,
                                                                   size_t pos, size_t i,
                                                                   const KeyFilter& filter) {
  if (!filter.ascii()) return Avx2Candidate(text, pos, i, filter);
  const char* const p = text.data();
  const size_t size = text.size();
  if (i == pos) {
    if (i < size && IsCandidate(text, pos, i, filter)) return i;
    ++i;
  }
  auto load = [p](size_t k) __attribute__((target("avx512f,avx512bw"))) {
    return _mm512_loadu_si512(p + k);
  };
  const __m512i bracket = _mm512_set1_epi8('[');
  const __m512i control = _mm512_set1_epi8(0x20);
  const __m512i fold = _mm512_set1_epi8(filter.ascii()->last_fold());
  const __m512i last = _mm512_set1_epi8(filter.ascii()->last());
  const __m512i equals = _mm512_set1_epi8('=');
  // A '[' after a byte up to 0x20, or the name's last byte before '=' or a byte up to 0x20.
  const size_t found = Avx512FirstCandidate(
      &i, size, 1, [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
        const __m512i here = load(k);
        const __m512i next = load(k + 1);
        const __mmask64 at_last = _mm512_cmpeq_epi8_mask(_mm512_or_si512(here, fold), last);
        const __mmask64 at_bracket = _mm512_cmpeq_epi8_mask(here, bracket);
        return _mm512_mask_cmple_epu8_mask(at_bracket, load(k - 1), control) |
               _mm512_mask_cmple_epu8_mask(at_last, next, control) |
               _mm512_mask_cmpeq_epi8_mask(at_last, next, equals);
      });
  return found != kNone ? found : Avx2Candidate(text, pos, i, filter);
}

#endif

// The first candidate at or after `i`, or npos.
size_t NextCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter,
                     SearchWidth width) {
  switch (LoopFor(width)) {
#if defined(__x86_64__)
    case SearchLoop::kAvx512:
      return Avx512Candidate(text, pos, i, filter);
    case SearchLoop::kAvx2:
      return Avx2Candidate(text, pos, i, filter);
    case SearchLoop::kSse2:
      return Sse2Candidate(text, pos, i, filter);
#endif
    default:
      return ScalarCandidate(text, pos, i, filter);
  }
}

// The start of the line at or after `pos` when only blanks stand between it and `i`, else npos.
size_t LineStartBefore(std::string_view text, size_t pos, size_t i) {
  while (i > pos && IsBlank(text[i - 1])) --i;
  return i == pos || IsLineBreak(text[i - 1]) ? i : kNone;
}

}  // namespace

size_t FindKeyOrHeaderLine(std::string_view text, size_t pos, const KeyFilter& filter,
                           SearchWidth width) {
  for (size_t i = NextCandidate(text, pos, pos, filter, width); i != kNone;
       i = NextCandidate(text, pos, i + 1, filter, width)) {
    // A '[' or the name's first byte begins its line's content when only blanks stand between it
    // and the line's start; an ASCII name's last byte ends a key line's name when its bytes are
    // the name's and that name begins the line's content. A '[' may also end an ASCII name.
    if (text[i] == '[' || !filter.ascii()) {
      const size_t begin = LineStartBefore(text, pos, i);
      if (begin != kNone) return begin;
    }
    if (filter.ascii() && filter.ascii()->EndsAt(text, pos, i)) {
      const size_t begin = LineStartBefore(text, pos, i + 1 - filter.ascii()->bytes().size());
      if (begin != kNone) return begin;
    }
  }
  return kNone;
}

}  // namespace morvale::ini
