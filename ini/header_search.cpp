#include "ini/header_search.h"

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

// The start of the line at or after `pos` when only blanks stand between it and `i`, else npos.
size_t LineStartBefore(std::string_view text, size_t pos, size_t i) {
  while (i > pos && IsBlank(text[i - 1])) --i;
  return i == pos || IsLineBreak(text[i - 1]) ? i : kNone;
}

// The start of the header line whose name, trimmed, is `name` ending at `end`: the name's bytes;
// before them blanks, a '[' and blanks up to the line's start; after them blanks, then ']', a line
// break or the text's end (a ']' there is never a second byte: no lead byte stands before it);
// else npos. A lookalike ([Unit 2]) is turned down here, without a return to the caller.
size_t HeaderLineEndingAt(std::string_view text, size_t pos, size_t end, const AsciiName& name) {
  // The bytes before the name first: on a text whose lines end in a word, blanks and the name
  // (Kind=Rental  Unit), they turn each line down soonest.
  if (end + 1 < pos + name.bytes().size()) return kNone;
  size_t i = end + 1 - name.bytes().size();
  while (i > pos && IsBlank(text[i - 1])) --i;
  if (i == pos || text[i - 1] != '[') return kNone;
  if (!name.EndsAt(text, pos, end)) return kNone;
  size_t after = end + 1;
  while (after < text.size() && IsBlank(text[after])) ++after;
  if (after < text.size() && text[after] != ']' && !IsLineBreak(text[after])) return kNone;
  return LineStartBefore(text, pos, i - 1);
}

// The bytes the loops below stop at, each checked in full by Take:
// - for any(), a '[' that is no second byte (the byte before it is below 0x80, as line breaks and
//   blanks are and lead bytes are not);
// - for an ASCII name, its last byte (case folded) followed by ']', a blank or other control byte,
//   or by nothing: where the name of a header that holds it ends;
// - for another name, a '[' followed by a blank or other control byte, by nothing, or by the
//   name's first byte.
// The vector loops narrow an ASCII name's candidates further where the cheap test finds some (see
// the refine of each loop): its first byte where the name would begin, after a '[' (the AVX2 and
// SSE2 loops: one that follows a byte up to 0x20, a line break or a blank) or after a blank that
// follows '[' or a blank (the AVX2 loop: a byte up to 0x20 after '[' or a byte up to 0x20), so
// that a value ending in a word and the name (Kind=Rental Unit) is no candidate. Any header that
// may carry the name passes. On a text that passes the cheap test at most steps (paths and codes
// that end in the name's last letter), each loop switches to one test that such text rarely
// passes: the name's last byte where the byte before the name would stand is '[' or a blank,
// refined by the byte after the name and, for a blank, the byte before it.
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

// The start of the header line that the candidate at `i` belongs to, or npos when it is none.
size_t Take(std::string_view text, size_t pos, size_t i, const HeaderFilter& filter) {
  return filter.ascii() ? HeaderLineEndingAt(text, pos, i, *filter.ascii())
                        : LineStartBefore(text, pos, i);
}

// The first header line of a candidate at i <= j < to, byte by byte.
size_t ScalarFind(std::string_view text, size_t pos, size_t i, size_t to,
                  const HeaderFilter& filter) {
  if (filter.ascii()) {
    for (; i < to; ++i) {
      if (!IsCandidate(text, i, filter)) continue;
      const size_t found = Take(text, pos, i, filter);
      if (found != kNone) return found;
    }
    return kNone;
  }
  while (i < to) {
    const void* bracket = std::memchr(text.data() + i, '[', to - i);
    if (bracket == nullptr) return kNone;
    i = static_cast<size_t>(static_cast<const char*>(bracket) - text.data());
    if (IsCandidate(text, i, filter)) {
      const size_t found = Take(text, pos, i, filter);
      if (found != kNone) return found;
    }
    ++i;
  }
  return kNone;
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2, which every x86-64 processor has. The loops start `Lead` bytes past
// the search's start (see FindHeaderLine), so that the bytes they load before a step's are the
// search's.
size_t Sse2Search(std::string_view text, size_t pos, size_t i, const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i control = _mm_set1_epi8(0x20);
  auto load = [p](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
  auto take = [&](size_t j) { return Take(text, pos, j, filter); };
  auto all = [](size_t) { return ~uint32_t{0}; };
  size_t found = kNone;
  if (filter.ascii()) {
    // As in the AVX2 loop below: each byte 0 where a candidate starts.
    const AsciiName& name = *filter.ascii();
    const size_t size_less_one = name.bytes().size() - 1;
    const __m128i fold = _mm_set1_epi8(name.last_fold());
    const __m128i last = _mm_set1_epi8(name.last());
    const __m128i first_fold = _mm_set1_epi8(name.first_fold());
    const __m128i first = _mm_set1_epi8(name.first());
    const __m128i close = _mm_set1_epi8(']');
    auto misses = [&](size_t k) {
      const __m128i here = load(k);
      const __m128i next = load(k + 1);
      const __m128i not_last = _mm_xor_si128(_mm_or_si128(here, fold), last);
      const __m128i not_end =
          _mm_min_epu8(_mm_xor_si128(next, close), _mm_subs_epu8(next, control));
      return _mm_max_epu8(not_last, not_end);
    };
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i vertical_tab = _mm_set1_epi8('\v');
    // 0 where the byte at k is '[' or a blank (SSE2 has no byte lookup).
    auto not_opener = [&](size_t k) {
      const __m128i byte = load(k);
      return _mm_min_epu8(
          _mm_min_epu8(_mm_xor_si128(byte, bracket), _mm_xor_si128(byte, space)),
          _mm_min_epu8(_mm_xor_si128(byte, tab), _mm_xor_si128(byte, vertical_tab)));
    };
    auto refine_misses = [&](size_t k) {
      const size_t begin = k - size_less_one;
      const __m128i before = load(begin - 1);
      const __m128i not_first = _mm_xor_si128(_mm_or_si128(load(begin), first_fold), first);
      const __m128i not_open =
          _mm_max_epu8(_mm_xor_si128(before, bracket), _mm_subs_epu8(load(begin - 2), control));
      const __m128i not_blank_open = _mm_max_epu8(not_opener(begin - 1), not_opener(begin - 2));
      return _mm_max_epu8(not_first, _mm_min_epu8(not_open, not_blank_open));
    };
    bool crowded = false;
    found = Sse2Find(
        &i, size, 1, misses, [&](size_t k) { return Sse2Zeros32(k, refine_misses); }, take,
        &crowded);
    if (found == kNone && crowded) {
      // As in the AVX2 loop below: 0 where the name's last byte stands where the byte before the
      // name would be '[' or a blank; narrowed to those followed by ']' or a byte up to 0x20, and
      // to a '[' there or a blank after '[' or a blank.
      found = Sse2Find(
          &i, size, 1,
          [&](size_t k) {
            return _mm_max_epu8(not_opener(k - size_less_one - 1),
                                _mm_xor_si128(_mm_or_si128(load(k), fold), last));
          },
          [&](size_t k) {
            return Sse2Zeros32(k, [&](size_t at) {
              const __m128i next = load(at + 1);
              const size_t open = at - size_less_one - 1;
              return _mm_max_epu8(
                  _mm_min_epu8(_mm_xor_si128(next, close), _mm_subs_epu8(next, control)),
                  _mm_min_epu8(_mm_xor_si128(load(open), bracket), not_opener(open - 1)));
            });
          },
          take);
    }
  } else if (filter.any()) {
    const __m128i zero = _mm_setzero_si128();
    found = Sse2Find(
        &i, size, 0,
        [&](size_t k) {
          // 0 where a '[' follows a byte below 0x80.
          const __m128i not_bracket = _mm_xor_si128(load(k), bracket);
          return _mm_or_si128(not_bracket, _mm_cmplt_epi8(load(k - 1), zero));
        },
        all, take);
  } else {
    // Each byte 0 where a '[' is followed by a control byte or the name's first byte.
    const __m128i fold = _mm_set1_epi8(filter.fold());
    const __m128i first = _mm_set1_epi8(filter.first());
    found = Sse2Find(
        &i, size, 1,
        [&](size_t k) {
          const __m128i next = load(k + 1);
          const __m128i not_named = _mm_min_epu8(_mm_xor_si128(_mm_or_si128(next, fold), first),
                                                 _mm_subs_epu8(next, control));
          return _mm_max_epu8(_mm_xor_si128(load(k), bracket), not_named);
        },
        all, take);
  }
  return found != kNone ? found : ScalarFind(text, pos, i, size, filter);
}

// The same, 128 bytes a step with AVX2.
__attribute__((target("avx2"))) size_t Avx2Search(std::string_view text, size_t pos, size_t i,
                                                  const HeaderFilter& filter) {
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
  auto all = [](size_t) { return ~uint64_t{0}; };
  size_t found = kNone;
  if (filter.ascii()) {
    // Each byte becomes 0 where a candidate starts: the larger of "not the name's last byte" and
    // "not followed by a byte that ends a name" (the smaller of "not ']'" and "above 0x20"). Each
    // part is 0 when it does not hold.
    const AsciiName& name = *filter.ascii();
    const size_t size_less_one = name.bytes().size() - 1;
    const __m256i fold = _mm256_set1_epi8(name.last_fold());
    const __m256i last = _mm256_set1_epi8(name.last());
    const __m256i first_fold = _mm256_set1_epi8(name.first_fold());
    const __m256i first = _mm256_set1_epi8(name.first());
    const __m256i close = _mm256_set1_epi8(']');
    auto misses = [&](size_t k) __attribute__((target("avx2"))) {
      const __m256i here = load(k);
      const __m256i next = load(k + 1);
      const __m256i not_last = _mm256_xor_si256(_mm256_or_si256(here, fold), last);
      const __m256i not_end =
          _mm256_min_epu8(_mm256_xor_si256(next, close), _mm256_subs_epu8(next, control));
      return _mm256_max_epu8(not_last, not_end);
    };
    // '[' and the blanks, looked up by half the byte as in the AVX-512 loop below.
    const __m256i openers = _mm256_set_epi32(
        static_cast<int>(0x805B8080), static_cast<int>(0x80808080), static_cast<int>(0x800B0980),
        static_cast<int>(0x80808020), static_cast<int>(0x805B8080), static_cast<int>(0x80808080),
        static_cast<int>(0x800B0980), static_cast<int>(0x80808020));
    // 0 where the name's first byte stands where the name would begin, after "[" that follows a
    // byte up to 0x20, or after a blank that follows '[' or a blank (a value that ends in a word
    // and the name, Kind=Rental Unit, stops here, not in Take).
    auto refine_misses = [&](size_t k) __attribute__((target("avx2"))) {
      const size_t begin = k - size_less_one;
      const __m256i before = load(begin - 1);
      const __m256i not_first = _mm256_xor_si256(_mm256_or_si256(load(begin), first_fold), first);
      const __m256i not_open = _mm256_max_epu8(_mm256_xor_si256(before, bracket),
                                               _mm256_subs_epu8(load(begin - 2), control));
      const __m256i before_open = load(begin - 2);
      const __m256i not_blank_open =
          _mm256_max_epu8(_mm256_subs_epu8(before, control),
                          _mm256_min_epu8(_mm256_xor_si256(before_open, bracket),
                                          _mm256_subs_epu8(before_open, control)));
      return _mm256_max_epu8(not_first, _mm256_min_epu8(not_open, not_blank_open));
    };
    bool crowded = false;
    found = Avx2Find(
        Address(p), &i, size, 1, misses,
        [&](size_t k) __attribute__((target("avx2"))) {
          return zeros(refine_misses(k)) | zeros(refine_misses(k + 32)) << 32;
        },
        take, &crowded);
    if (found == kNone && crowded) {
      // As in the AVX-512 loop below: on a text that passes the tests above at most steps, 0 where
      // the name's last byte stands where the byte before the name would be '[' or a blank (the
      // bytes that equal their entry, looked up by half the byte); narrowed to those followed by
      // ']' or a byte up to 0x20.
      found = Avx2Find(
          Address(p) - size_less_one - 1, &i, size, 1,
          [&](size_t k) __attribute__((target("avx2"))) {
            const __m256i open = load(k - size_less_one - 1);
            const __m256i opener = _mm256_shuffle_epi8(openers, _mm256_avg_epu8(open, zero));
            return _mm256_max_epu8(_mm256_xor_si256(opener, open),
                                   _mm256_xor_si256(_mm256_or_si256(load(k), fold), last));
          },
          [&](size_t k) __attribute__((target("avx2"))) {
            // As in the loop above, a blank before the name must follow '[' or a blank, here '['
            // or any byte up to 0x20 (no lookup: Take turns down a line break there).
            auto ends = [&](size_t at) __attribute__((target("avx2"))) {
              const __m256i next = load(at + 1);
              const __m256i open_before = load(at - size_less_one - 2);
              const __m256i not_after_opener =
                  _mm256_min_epu8(_mm256_xor_si256(load(at - size_less_one - 1), bracket),
                                  _mm256_min_epu8(_mm256_xor_si256(open_before, bracket),
                                                  _mm256_subs_epu8(open_before, control)));
              return _mm256_max_epu8(
                  _mm256_min_epu8(_mm256_xor_si256(next, close), _mm256_subs_epu8(next, control)),
                  not_after_opener);
            };
            return zeros(ends(k)) | zeros(ends(k + 32)) << 32;
          },
          take);
    }
  } else if (filter.any()) {
    // 0 where a '[' follows a byte below 0x80: the byte before, or "not '['", with its top bit
    // set is no candidate.
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    found = Avx2Find(
        Address(p), &i, size, 0,
        [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i not_bracket = _mm256_xor_si256(load(k), bracket);
          return _mm256_or_si256(not_bracket, _mm256_and_si256(load(k - 1), top));
        },
        all, take);
  } else {
    // 0 where a '[' is followed by a control byte or the name's first byte.
    const __m256i fold = _mm256_set1_epi8(filter.fold());
    const __m256i first = _mm256_set1_epi8(filter.first());
    found = Avx2Find(
        Address(p), &i, size, 1,
        [&](size_t k) __attribute__((target("avx2"))) {
          const __m256i next = load(k + 1);
          const __m256i not_named =
              _mm256_min_epu8(_mm256_xor_si256(_mm256_or_si256(next, fold), first),
                              _mm256_subs_epu8(next, control));
          return _mm256_max_epu8(_mm256_xor_si256(load(k), bracket), not_named);
        },
        all, take);
  }
  return found != kNone ? found : Sse2Search(text, pos, i, filter);
}

// The same, 128 bytes a step with AVX-512BW, each test a mask of the bytes where a candidate
// starts. A name that is not all ASCII, which is rare, is looked for by the AVX2 loop.
__attribute__((target("avx512f,avx512bw"))) size_t Avx512Search(std::string_view text, size_t pos,
                                                                size_t i,
                                                                const HeaderFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  auto load = [p](size_t k) __attribute__((target("avx512f,avx512bw"))) {
    return _mm512_loadu_epi8(p + k);
  };
  auto take = [&](size_t j) { return Take(text, pos, j, filter); };
  size_t found = kNone;
  if (filter.ascii()) {
    // The name's last byte, then ']' or a byte up to 0x20; narrowed to its first byte where the
    // name would begin, after a '[' or a byte up to 0x20 (one load fewer than the narrower loops,
    // whose lookalikes after a second byte '[' Take turns down).
    const AsciiName& name = *filter.ascii();
    const size_t size_less_one = name.bytes().size() - 1;
    const __m512i fold = _mm512_set1_epi8(name.last_fold());
    const __m512i last = _mm512_set1_epi8(name.last());
    const __m512i first_fold = _mm512_set1_epi8(name.first_fold());
    const __m512i first = _mm512_set1_epi8(name.first());
    const __m512i bracket = _mm512_set1_epi8('[');
    const __m512i close = _mm512_set1_epi8(']');
    const __m512i control = _mm512_set1_epi8(0x20);
    // '[' and the blanks (' ', '\t', '\v') are the only bytes that equal their entry here, looked
    // up by the low four bits of half the byte (rounded up): those differ for all four, where the
    // bytes' own low four bits do not ('[' and '\v' share them). Entries 0 ' ', 5 '\t', 6 '\v'
    // and 14 '[', the others 0x80; 0xFF, whose half has its top bit set, looks up 0.
    const __m512i openers =
        _mm512_set4_epi32(static_cast<int>(0x805B8080), static_cast<int>(0x80808080),
                          static_cast<int>(0x800B0980), static_cast<int>(0x80808020));
    const __m512i zero = _mm512_setzero_si512();
    // The bytes at `at` that are '[' or a blank.
    auto opener = [=](const char* at) __attribute__((target("avx512f,avx512bw"))) {
      const __m512i byte = _mm512_loadu_si512(at);
      return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(openers, _mm512_avg_epu8(byte, zero)),
                                    byte);
    };
    bool crowded = false;
    // The tests capture copies, so that the loop keeps them in registers.
    found = Avx512Find(
        Address(p), &i, size, 1,
        [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
          // Worked out in the vector registers, each part 0 where it holds, and turned into a
          // mask by one test: a compare into a mask register costs more than a vector operation
          // on the processors measured (bench/README.md). 0x56 is (a | b) ^ c.
          const __m512i not_last =
              _mm512_ternarylogic_epi32(_mm512_loadu_epi8(p + k), fold, last, 0x56);
          const __m512i next = _mm512_loadu_epi8(p + k + 1);
          const __m512i not_end =
              _mm512_min_epu8(_mm512_xor_si512(next, close), _mm512_subs_epu8(next, control));
          const __m512i misses = _mm512_or_si512(not_last, not_end);
          return _mm512_testn_epi8_mask(misses, misses);
        },
        [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
          // The name's first byte where it would begin, after '[', or after a blank that follows
          // '[' or a blank: a value that ends in a word and the name (Kind=Rental Unit) stops
          // here, not in Take.
          const char* const begin = p + k - size_less_one;
          const __mmask64 at_first =
              _mm512_cmpeq_epi8_mask(_mm512_or_si512(_mm512_loadu_epi8(begin), first_fold), first);
          const __m512i before = _mm512_loadu_epi8(begin - 1);
          return _kand_mask64(
              _kand_mask64(at_first, opener(begin - 1)),
              _kor_mask64(_mm512_cmpeq_epi8_mask(before, bracket), opener(begin - 2)));
        },
        take, &crowded);
    if (found == kNone && crowded) {
      // A text that passes those tests at most steps (paths and codes that end in the name's last
      // letter): the name's last byte where the byte before the name would stand is '[' or a
      // blank, which such text rarely passes; narrowed to those followed by ']' or a byte up to
      // 0x20. It costs more than the tests above on other text, so the loop starts with those.
      found = Avx512Find(
          Address(p) - size_less_one - 1, &i, size, 2,
          [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
            const __m512i open = _mm512_loadu_si512(p + k - size_less_one - 1);
            const __m512i not_last =
                _mm512_ternarylogic_epi32(_mm512_loadu_si512(p + k), fold, last, 0x56);
            // As in the loop above, in the vector registers: 0xF6 is a | (b ^ c), 0 where the
            // name's last byte stands and `open` equals its entry.
            const __m512i misses = _mm512_ternarylogic_epi32(
                not_last, _mm512_shuffle_epi8(openers, _mm512_avg_epu8(open, zero)), open, 0xF6);
            return _mm512_testn_epi8_mask(misses, misses);
          },
          [=](size_t k) __attribute__((target("avx512f,avx512bw"))) {
            // Followed by ']', by a byte up to 0x20 that is no blank (a line break), or by a
            // blank and then ']' or a byte up to 0x20: a lookalike with more after a blank
            // ([Unit 12], a header in seven of the dense shapes') stops here rather than in Take.
            // As in the loop above, a blank before the name must follow '[' or a blank. (`blank`
            // also holds a '[' after the name, which no header has there: Take turns it down.)
            const __m512i next = _mm512_loadu_si512(p + k + 1);
            const __m512i after = _mm512_loadu_si512(p + k + 2);
            const __mmask64 blank = opener(p + k + 1);
            const __mmask64 blank_then_end =
                _kor_mask64(_mm512_mask_cmple_epu8_mask(blank, after, control),
                            _mm512_mask_cmpeq_epi8_mask(blank, after, close));
            const __mmask64 ends = _kor_mask64(
                _kor_mask64(_mm512_cmpeq_epi8_mask(next, close),
                            _kandn_mask64(blank, _mm512_cmple_epu8_mask(next, control))),
                blank_then_end);
            const char* const open = p + k - size_less_one - 1;
            return _kand_mask64(
                ends, _kor_mask64(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(open), bracket),
                                  opener(open - 1)));
          },
          take);
    }
  } else if (filter.any()) {
    // A '[' after a byte below 0x80.
    const __m512i bracket = _mm512_set1_epi8('[');
    const __m512i top = _mm512_set1_epi8(static_cast<char>(0x80));
    found = Avx512Find(
        Address(p), &i, size, 0,
        [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
          return _mm512_mask_cmplt_epu8_mask(_mm512_cmpeq_epi8_mask(load(k), bracket), load(k - 1),
                                             top);
        },
        [](size_t) { return ~__mmask64{0}; }, take);
  } else {
    return Avx2Search(text, pos, i, filter);
  }
  return found != kNone ? found : Avx2Search(text, pos, i, filter);
}

#endif

}  // namespace

size_t FindHeaderLine(std::string_view text, size_t pos, const HeaderFilter& filter,
                      SearchWidth width) {
  // The vector loops load bytes before each candidate: for an ASCII name, up to two before the
  // place where it would begin; else the one before. They start once those are the search's.
  // A header's name runs to its first ']': no header is named by a name that holds one.
  if (filter.ascii() && filter.ascii()->bytes().find(']') != std::string_view::npos) return kNone;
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
