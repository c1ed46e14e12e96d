#include "ini/key_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ini/bytes.h"
#include "ini/search_avx2.h"
#include "ini/search_avx512.h"
#include "ini/search_sse2.h"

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

// The bytes the loops below stop at, each checked in full by Take: a '[' at `pos` or after a blank
// or other control byte (never a second byte: lead bytes are above 0x80), which may begin a
// header; and
// - for an ASCII name, its last byte (case folded) followed by '=', a blank or other control
//   byte, or by nothing: where the name of a key that holds it ends;
// - for another name, its first byte (case folded) at `pos` or after a control byte.
// The vector loops for an ASCII name test instead, in one pass, a byte up to 0x20 (a line break or
// a blank) where the byte before the name would stand, followed there by '[' or, where the name
// would end, by its last byte: values that end in the name's last letter (paths, codes) fail it.
// They narrow what passes to the '[', or to a last byte followed by '=' or a byte up to 0x20 (see
// the refine of each loop). Every key line of the name and every header line passes.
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

// The start of the line at or after `pos` when only blanks stand between it and `i`, else npos.
size_t LineStartBefore(std::string_view text, size_t pos, size_t i) {
  while (i > pos && IsBlank(text[i - 1])) --i;
  return i == pos || IsLineBreak(text[i - 1]) ? i : kNone;
}

// The start of the line that the candidate at `i` begins or ends the name of, or npos. A '[' or
// the name's first byte begins its line's content when only blanks stand between it and the
// line's start; an ASCII name's last byte ends a key line's name when its bytes are the name's and
// that name begins the line's content. A '[' may also end an ASCII name.
size_t Take(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  if (text[i] == '[' || !filter.ascii()) {
    const size_t begin = LineStartBefore(text, pos, i);
    if (begin != kNone) return begin;
  }
  if (filter.ascii() && filter.ascii()->EndsAt(text, pos, i)) {
    return LineStartBefore(text, pos, i + 1 - filter.ascii()->bytes().size());
  }
  return kNone;
}

// The first line of a candidate at i <= j < to, byte by byte.
size_t ScalarFind(std::string_view text, size_t pos, size_t i, size_t to, const KeyFilter& filter) {
  for (; i < to; ++i) {
    if (!IsCandidate(text, pos, i, filter)) continue;
    const size_t found = Take(text, pos, i, filter);
    if (found != kNone) return found;
  }
  return kNone;
}

// Where a narrower loop goes on after one that tests a '[' where the name would begin, stopped at
// `i` having started at `from`: the first such place it did not test, never before `from` (nor
// below 0 when the text is shorter than the name).
size_t BackToFirstUntestedBracket(size_t from, size_t i, size_t size_less_one) {
  return i - from > size_less_one ? i - size_less_one : from;
}

// The first header line begun by a '[' at from <= i < to, else `otherwise`. Out of line, as is
// TakeTiedToLineStart: it runs about once a search, and the loops ran slower with it inlined into
// their check of a candidate (20 % at 1 MB on `one`, 5-10 % with both out of line).
[[gnu::noinline, gnu::cold]] size_t HeaderBeforeOr(std::string_view text, size_t pos, size_t from,
                                                   size_t to, const KeyFilter& filter,
                                                   size_t otherwise) {
  for (size_t at = from; at < to; ++at) {
    const void* open = std::memchr(text.data() + at, '[', to - at);
    if (open == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(open) - text.data());
    const size_t header = Take(text, pos, at, filter);
    if (header != kNone) return header;
  }
  return otherwise;
}

// The candidate of the loops that tie a test to a line's start (AVX2, AVX-512; ASCII names): the
// bit at `j`, where the name would end, stands for a '[' where it would begin or for its last byte.
// The loops test a '[' where a name would begin, so one after that place and before `j` is
// tested at a later step: where `j` holds the last byte and gives a line, such a '[' comes first,
// as it would byte by byte (a name that holds '[', Exc[, meets a header inside the name's place).
// Where the name would begin no line's content begins (a value that ends in a word, blanks and the
// name, Note=Old ExciseTax), neither a key line nor a header line begins there: that is told
// first, before the name is compared; the AVX-512 loop also turns down a single space after a word
// in its refine.
[[gnu::noinline]] size_t TakeTiedToLineStart(std::string_view text, size_t pos, size_t j,
                                             const AsciiName& name, const KeyFilter& filter) {
  const size_t bracket = j + 1 - name.bytes().size();
  const bool inside_line = LineStartBefore(text, pos, bracket) == kNone;
  if (!inside_line && text[bracket] == '[') {
    const size_t found = Take(text, pos, bracket, filter);
    if (found != kNone) return found;
  }
  if ((static_cast<unsigned char>(text[j]) | static_cast<unsigned char>(name.last_fold())) !=
      static_cast<unsigned char>(name.last())) {
    return kNone;
  }
  // A '[' at `j` (a name that ends in one) may begin a header whatever stands before the name.
  if (inside_line && text[j] != '[') return kNone;
  const size_t found = Take(text, pos, j, filter);
  if (found == kNone) return kNone;
  // A '[' that begins a header between the name's place and `j` comes first. The scan is needed
  // only here: where `j` gives nothing, a later step meets that '['.
  return HeaderBeforeOr(text, pos, bracket + 1, j, filter, found);
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2. The loops start `lead` bytes past the search's start (see
// FindKeyOrHeaderLine), so that the bytes they load before a step's are the search's. Each byte
// becomes 0 where a candidate starts, each part of the test 0 where it holds: for an ASCII name
// the larger of "the byte before the place the name would begin is above 0x20" and the smaller of
// "no '[' there" and "not the name's last byte where it would end" (see TakeTiedToLineStart); for
// another name, the larger of "byte before above 0x20" and the smaller of "not '['" and "not the
// name's first byte".
size_t Sse2Search(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i control = _mm_set1_epi8(0x20);
  auto load = [p](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
  auto take = [&](size_t j) { return Take(text, pos, j, filter); };
  size_t found = kNone;
  if (filter.ascii()) {
    const AsciiName& name = *filter.ascii();
    const size_t size_less_one = name.bytes().size() - 1;
    const __m128i fold = _mm_set1_epi8(name.last_fold());
    const __m128i last = _mm_set1_epi8(name.last());
    const __m128i equals = _mm_set1_epi8('=');
    // As in the AVX2 loop below: 0 where the byte before the place the name would begin is one up
    // to 0x20, followed there by '[' or, where the name would end, by its last byte.
    auto misses = [&](size_t k) {
      const __m128i not_line = _mm_subs_epu8(load(k - size_less_one - 1), control);
      const __m128i not_open = _mm_xor_si128(load(k - size_less_one), bracket);
      const __m128i not_last = _mm_xor_si128(_mm_or_si128(load(k), fold), last);
      return _mm_max_epu8(not_line, _mm_min_epu8(not_open, not_last));
    };
    // 0 at that '[', or where the last byte is followed by '=' or a byte up to 0x20.
    auto refine_misses = [&](size_t k) {
      const __m128i next = load(k + 1);
      const __m128i not_end =
          _mm_min_epu8(_mm_xor_si128(next, equals), _mm_subs_epu8(next, control));
      return _mm_min_epu8(_mm_xor_si128(load(k - size_less_one), bracket), not_end);
    };
    const size_t from = i;
    found = Sse2Find(
        &i, size, 1, misses, [&](size_t k) { return Sse2Zeros32(k, refine_misses); },
        [&](size_t j) { return TakeTiedToLineStart(text, pos, j, name, filter); });
    // As in the AVX-512 loop: the bytes left go on from the first '[' not tested.
    if (found == kNone) i = BackToFirstUntestedBracket(from, i, size_less_one);
  } else {
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    found = Sse2Find(
        &i, size, 0,
        [&](size_t k) {
          const __m128i here = load(k);
          const __m128i not_line = _mm_min_epu8(_mm_xor_si128(here, bracket),
                                                _mm_xor_si128(_mm_or_si128(here, fold), first));
          return _mm_max_epu8(_mm_subs_epu8(load(k - 1), control), not_line);
        },
        [](size_t) { return ~uint32_t{0}; }, take);
  }
  return found != kNone ? found : ScalarFind(text, pos, i, size, filter);
}

// The same, 128 bytes a step with AVX2.
__attribute__((target("avx2"))) size_t Avx2Search(std::string_view text, size_t pos, size_t i,
                                                  const KeyFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m256i bracket = _mm256_set1_epi8('[');
  const __m256i control = _mm256_set1_epi8(0x20);
  const __m256i zero = _mm256_setzero_si256();
  auto load = [p](size_t k) __attribute__((target("avx2"))) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
  };
  auto zeros = [&](__m256i m) __attribute__((target("avx2"))) {
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, zero))));
  };
  auto take = [&](size_t j) { return Take(text, pos, j, filter); };
  size_t found = kNone;
  if (filter.ascii()) {
    const AsciiName& name = *filter.ascii();
    const size_t size_less_one = name.bytes().size() - 1;
    const __m256i fold = _mm256_set1_epi8(name.last_fold());
    const __m256i last = _mm256_set1_epi8(name.last());
    const __m256i equals = _mm256_set1_epi8('=');
    // As in the AVX-512 loop below: 0 where the byte before the place the name would begin is one
    // up to 0x20, followed there by '[' or, where the name would end, by its last byte.
    auto misses = [&](size_t k) __attribute__((target("avx2"))) {
      const __m256i not_line = _mm256_subs_epu8(load(k - size_less_one - 1), control);
      const __m256i not_open = _mm256_xor_si256(load(k - size_less_one), bracket);
      const __m256i not_last = _mm256_xor_si256(_mm256_or_si256(load(k), fold), last);
      return _mm256_max_epu8(not_line, _mm256_min_epu8(not_open, not_last));
    };
    // 0 at that '[', or where the last byte is followed by '=' or a byte up to 0x20.
    auto refine_misses = [&](size_t k) __attribute__((target("avx2"))) {
      const __m256i next = load(k + 1);
      const __m256i not_end =
          _mm256_min_epu8(_mm256_xor_si256(next, equals), _mm256_subs_epu8(next, control));
      return _mm256_min_epu8(_mm256_xor_si256(load(k - size_less_one), bracket), not_end);
    };
    const size_t from = i;
    found = Avx2Find(
        Address(p), &i, size, 1, misses,
        [&](size_t k) __attribute__((target("avx2"))) {
          return zeros(refine_misses(k)) | zeros(refine_misses(k + 32)) << 32;
        },
        [&](size_t j) { return TakeTiedToLineStart(text, pos, j, name, filter); });
    // As in the AVX-512 loop: the narrower loop goes on from the first '[' not tested.
    if (found == kNone) i = BackToFirstUntestedBracket(from, i, size_less_one);
  } else {
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    found = Avx2Find(
        Address(p), &i, size, 0,
        [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i here = load(k);
          const __m256i not_line =
              _mm256_min_epu8(_mm256_xor_si256(here, bracket),
                              _mm256_xor_si256(_mm256_or_si256(here, fold), first));
          return _mm256_max_epu8(_mm256_subs_epu8(load(k - 1), control), not_line);
        },
        [](size_t) { return ~uint64_t{0}; }, take);
  }
  return found != kNone ? found : Sse2Search(text, pos, i, filter);
}

// The same, 128 bytes a step with AVX-512BW, each test a mask of the bytes where a candidate
// starts. A name that is not all ASCII, which is rare, is looked for by the AVX2 loop.
__attribute__((target("avx512f,avx512bw"))) size_t Avx512Search(std::string_view text, size_t pos,
                                                                size_t i, const KeyFilter& filter) {
  if (!filter.ascii()) return Avx2Search(text, pos, i, filter);
  const char* const p = text.data();
  const size_t size = text.size();
  const AsciiName& name = *filter.ascii();
  const size_t size_less_one = name.bytes().size() - 1;
  const __m512i bracket = _mm512_set1_epi8('[');
  const __m512i control = _mm512_set1_epi8(0x20);
  const __m512i fold = _mm512_set1_epi8(name.last_fold());
  const __m512i last = _mm512_set1_epi8(name.last());
  const __m512i equals = _mm512_set1_epi8('=');
  // One test a byte, rare on any text: a byte up to 0x20 (a line break or a blank) where the byte
  // before the name would stand, followed either by '[' (a header's line, the bit set where the
  // name would end) or, where the name would end, by its last byte; narrowed to the '[', or to a
  // last byte followed by '=' or a byte up to 0x20. Tying the last letter to a line's start turns
  // down the values that end in it (paths, codes) without a further load.
  auto take = [&](size_t j) { return TakeTiedToLineStart(text, pos, j, name, filter); };

  const size_t from = i;
  const size_t found = Avx512Find(
      Address(p), &i, size, 1,
      [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
        // Worked out in the vector registers, each part 0 where it holds, and turned into a mask
        // by one test, as in the header search. 0x56 is (a | b) ^ c.
        const __m512i open = _mm512_loadu_epi8(p + k - size_less_one - 1);
        const __m512i begin = _mm512_loadu_epi8(p + k - size_less_one);
        const __m512i here = _mm512_loadu_epi8(p + k);
        const __m512i not_named = _mm512_min_epu8(
            _mm512_xor_si512(begin, bracket), _mm512_ternarylogic_epi32(here, fold, last, 0x56));
        const __m512i misses = _mm512_or_si512(_mm512_subs_epu8(open, control), not_named);
        return _mm512_testn_epi8_mask(misses, misses);
      },
      [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
        // As in the SSE2 loop, a space before the name must follow a byte up to 0x20.
        const __m512i next = _mm512_loadu_epi8(p + k + 1);
        const __mmask64 opens =
            _mm512_cmpeq_epi8_mask(_mm512_loadu_epi8(p + k - size_less_one), bracket);
        const __mmask64 line_start = _kor_mask64(
            _mm512_cmpneq_epi8_mask(_mm512_loadu_epi8(p + k - size_less_one - 1), control),
            _mm512_cmple_epu8_mask(_mm512_loadu_epi8(p + k - size_less_one - 2), control));
        return _kand_mask64(line_start,
                            _kor_mask64(_kor_mask64(opens, _mm512_cmple_epu8_mask(next, control)),
                                        _mm512_cmpeq_epi8_mask(next, equals)));
      },
      take);
  if (found != kNone) return found;
  // The loop tested a '[' where the name would begin: the narrower loop goes on from the first
  // such place it did not reach.
  return Avx2Search(text, pos, BackToFirstUntestedBracket(from, i, size_less_one), filter);
}

#endif

}  // namespace

size_t FindKeyOrHeaderLine(std::string_view text, size_t pos, const KeyFilter& filter,
                           SearchWidth width) {
  // The vector loops load bytes before each candidate: for an ASCII name, up to one before the
  // place where it would begin; else the one before. They start once those are the search's.
  const size_t lead = filter.ascii() ? filter.ascii()->bytes().size() + 1 : 1;
  const size_t start = std::min(pos + lead, text.size());
  const size_t found = ScalarFind(text, pos, pos, start, filter);
  if (found != kNone) return found;
  switch (LoopFor(width)) {
#if defined(__x86_64__)
    case SearchLoop::kAvx512:
      return Avx512Search(text, pos, start, filter);
    case SearchLoop::kAvx2:
      return Avx2Search(text, pos, start, filter);
    case SearchLoop::kSse2:
      return Sse2Search(text, pos, start, filter);
#endif
    default:
      return ScalarFind(text, pos, start, text.size(), filter);
  }
}

}  // namespace morvale::ini
