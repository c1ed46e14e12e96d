#include "ini/key_search.h"

#include <algorithm>
#include <cstdint>

#include "ini/bytes.h"
#include "ini/search_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvale::ini {

std::optional<KeyFilter> KeyFilter::ForName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto c = static_cast<unsigned char>(name.front());
  // As for headers (see HeaderFilter::ForName): only a printable ASCII first byte can be looked
  // for, and a key named by an ASCII argument holds as many bytes as the argument.
  if (c <= 0x20 || c >= 0x7F) return std::nullopt;
  KeyFilter filter;
  const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  filter.fold_ = letter ? 0x20 : 0;
  filter.first_ = static_cast<char>(c | static_cast<unsigned char>(filter.fold_));
  const bool ascii = std::all_of(name.begin(), name.end(), [](char b) {
    return static_cast<unsigned char>(b) > 0x20 && static_cast<unsigned char>(b) < 0x7F;
  });
  filter.last_ = filter.first_;
  filter.last_fold_ = filter.fold_;
  if (ascii && name.size() <= kMaxEndOffset) {
    filter.end_offset_ = name.size();
    filter.ascii_name_ = name;
    const auto l = static_cast<unsigned char>(name.back());
    const bool last_letter = (l | 0x20) >= 'a' && (l | 0x20) <= 'z';
    filter.last_fold_ = last_letter ? 0x20 : 0;
    filter.last_ = static_cast<char>(l | static_cast<unsigned char>(filter.last_fold_));
  }
  return filter;
}

namespace {

// A byte that the vector loops below stop at: at `pos` or after a blank or other control byte
// (never a second byte: lead bytes are above 0x80), and either '[' or the name's first byte with
// (when end_offset() is set) '=', a control byte or nothing where the name would end.
bool IsCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  if (i > pos && static_cast<unsigned char>(text[i - 1]) > 0x20) return false;
  const char c = text[i];
  if (c == '[') return true;
  if (static_cast<char>(c | filter.fold()) != filter.first()) return false;
  const size_t end = i + filter.end_offset();
  if (filter.end_offset() == 0 || end >= text.size()) return true;
  if (static_cast<char>(text[end - 1] | filter.last_fold()) != filter.last()) return false;
  return text[end] == '=' || static_cast<unsigned char>(text[end]) <= 0x20;
}

size_t ScalarCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  for (; i < text.size(); ++i) {
    if (IsCandidate(text, pos, i, filter)) return i;
  }
  return std::string_view::npos;
}

// The byte limit below which the byte where the name ends lets a candidate through: 0x20, or
// 0xFF (every byte) when that byte is not looked at.
char EndLimit(const KeyFilter& filter) {
  return static_cast<char>(filter.end_offset() == 0 ? 0xFF : 0x20);
}

#if defined(__x86_64__)

// 32 bytes a step with SSE2. Each byte becomes 0 where a candidate starts: the larger of "byte
// before above 0x20" and the smaller of "not '['" and "not the key", itself the larger of "not
// the name's first byte" and "name not ended" (the smaller of "not '='" and "above the end
// limit"). Each part is 0 when it does not hold.
size_t Sse2Candidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter) {
  const char* const p = text.data();
  const size_t size = text.size();
  if (i == pos) {
    if (i < size && IsCandidate(text, pos, i, filter)) return i;
    ++i;
  }
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i fold = _mm_set1_epi8(filter.fold());
  const __m128i first = _mm_set1_epi8(filter.first());
  const __m128i control = _mm_set1_epi8(0x20);
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i end_limit = _mm_set1_epi8(EndLimit(filter));
  const __m128i last_fold = _mm_set1_epi8(filter.last_fold());
  const __m128i last_byte = _mm_set1_epi8(filter.last());
  const __m128i zero = _mm_setzero_si128();
  const size_t end = filter.end_offset();
  const size_t last_at = end == 0 ? 0 : end - 1;
  auto at = [&](size_t k) {
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + end));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + last_at));
    const __m128i not_first = _mm_max_epu8(_mm_xor_si128(_mm_or_si128(here, fold), first),
                                           _mm_xor_si128(_mm_or_si128(last, last_fold), last_byte));
    const __m128i not_end =
        _mm_min_epu8(_mm_xor_si128(after, equals), _mm_subs_epu8(after, end_limit));
    const __m128i not_line =
        _mm_min_epu8(_mm_xor_si128(here, bracket), _mm_max_epu8(not_first, not_end));
    const __m128i miss = _mm_max_epu8(_mm_subs_epu8(before, control), not_line);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(miss, zero)));
  };
  for (; i + 32 + end <= size; i += 32) {
    const uint32_t hits = at(i) | at(i + 16) << 16;
    if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(hits));
  }
  return ScalarCandidate(text, pos, i, filter);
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
  const __m256i fold = _mm256_set1_epi8(filter.fold());
  const __m256i first = _mm256_set1_epi8(filter.first());
  const __m256i control = _mm256_set1_epi8(0x20);
  const __m256i equals = _mm256_set1_epi8('=');
  const __m256i end_limit = _mm256_set1_epi8(EndLimit(filter));
  const __m256i last_fold = _mm256_set1_epi8(filter.last_fold());
  const __m256i last_byte = _mm256_set1_epi8(filter.last());
  const size_t end = filter.end_offset();
  const size_t last_at = end == 0 ? 0 : end - 1;
  auto misses = [&](size_t k) __attribute__((target("avx2"))) {
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + end));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + last_at));
    const __m256i not_first =
        _mm256_max_epu8(_mm256_xor_si256(_mm256_or_si256(here, fold), first),
                        _mm256_xor_si256(_mm256_or_si256(last, last_fold), last_byte));
    const __m256i not_end =
        _mm256_min_epu8(_mm256_xor_si256(after, equals), _mm256_subs_epu8(after, end_limit));
    const __m256i not_line =
        _mm256_min_epu8(_mm256_xor_si256(here, bracket), _mm256_max_epu8(not_first, not_end));
    return _mm256_max_epu8(_mm256_subs_epu8(before, control), not_line);
  };
  const size_t found = Avx2FirstCandidate(&i, size, end, misses);
  if (found != std::string_view::npos) return found;
  return Sse2Candidate(text, pos, i, filter);
}

#endif

// The first candidate at or after `i`, or npos.
size_t NextCandidate(std::string_view text, size_t pos, size_t i, const KeyFilter& filter,
                     SearchWidth width) {
  switch (LoopFor(width)) {
#if defined(__x86_64__)
    case SearchLoop::kAvx2:
      return Avx2Candidate(text, pos, i, filter);
    case SearchLoop::kSse2:
      return Sse2Candidate(text, pos, i, filter);
#endif
    default:
      return ScalarCandidate(text, pos, i, filter);
  }
}

// True unless the key line whose first non-blank byte is at `i` surely holds another name than
// the filter's: its bytes differ from the name's (ASCII letters folded).
bool MayHoldTheName(std::string_view text, size_t i, const KeyFilter& filter) {
  const std::string_view name = filter.ascii_name();
  if (name.empty() || text.size() - i < name.size()) return true;
  for (size_t k = 1; k < name.size(); ++k) {
    const auto a = static_cast<unsigned char>(text[i + k]);
    const auto b = static_cast<unsigned char>(name[k]);
    const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
    if ((letter ? (a | 0x20) != (b | 0x20) : a != b)) return false;
  }
  return true;
}

}  // namespace

size_t FindKeyOrHeaderLine(std::string_view text, size_t pos, const KeyFilter& filter,
                           SearchWidth width) {
  for (size_t i = NextCandidate(text, pos, pos, filter, width); i != std::string_view::npos;
       i = NextCandidate(text, pos, i + 1, filter, width)) {
    // The byte begins its line's content when only blanks stand between it and the line's start.
    size_t begin = i;
    while (begin > pos && IsBlank(text[begin - 1])) --begin;
    if (begin != pos && !IsLineBreak(text[begin - 1])) continue;
    if (text[i] == '[' || MayHoldTheName(text, i, filter)) return begin;
  }
  return std::string_view::npos;
}

}  // namespace morvale::ini
