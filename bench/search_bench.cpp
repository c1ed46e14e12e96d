// The engine's byte searches with the text already in memory, at each width the processor has,
// against one memchr pass over the same bytes: what the search itself adds to a read near the end
// of a file, apart from reading the file. No goal: the reads' goals are engine_bench's. Beside
// them, the cheapest test any such search makes, at each width: one byte followed by another
// (two loads, two compares and an AND a vector), what no search for a name can go below.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <string_view>

#include "bench/bench_main.h"
#include "bench/fixtures.h"
#include "ini/header_search.h"
#include "ini/key_search.h"
#include "ini/search_width.h"

namespace morvale::bench {
namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
constexpr size_t kSizes[] = {64 * kKiB, 1 * kMiB, 16 * kMiB};
constexpr char kAbsent = '\x01';  // no text byte of the generated files

struct Width {
  ini::SearchWidth width;
  ini::SearchLoop loop;
  const char* name;
};
constexpr Width kWidths[] = {{ini::SearchWidth::kAvx512, ini::SearchLoop::kAvx512, "avx512bw"},
                             {ini::SearchWidth::kAvx2, ini::SearchLoop::kAvx2, "avx2"},
                             {ini::SearchWidth::kSse2, ini::SearchLoop::kSse2, "sse2"}};

const char* SizeName(size_t size) {
  return size == 64 * kKiB ? "64KB" : size == kMiB ? "1MB" : "16MB";
}

// The search a read near the end does over the whole file: for the shapes of many sections, the
// header of their last section; for those of one section, the key that ends it.
size_t Search(std::string_view text, Shape shape, ini::SearchWidth width) {
  const Target target = EndTarget(shape);
  if (IsOneSection(shape)) {
    static const auto filter = ini::KeyFilter::ForName(target.key);
    // Past the section's header, as the read starts there; stopping at each lookalike on the way.
    size_t pos = text.find("\r\n[Unit]\r\n") + 10;
    for (;;) {
      const size_t found = ini::FindKeyOrHeaderLine(text, pos, *filter, width);
      if (found == std::string_view::npos) return found;
      if (text.substr(found, std::strlen(target.key)) == target.key) return found;
      pos = text.find('\n', found) + 1;
    }
  }
  const ini::HeaderFilter filter = ini::HeaderFilter::ForName(target.section);
  for (size_t pos = 0;;) {
    const size_t found = ini::FindHeaderLine(text, pos, filter, width);
    if (found == std::string_view::npos) return found;
    if (text.substr(found, 6) == "[Unit]") return found;
    pos = text.find('\n', found) + 1;
  }
}

// False, with the benchmark skipped, where this processor lacks the width's loop.
bool HasLoop(benchmark::State& state, const Width& width) {
  if (ini::LoopFor(width.width) == width.loop) return true;
  state.SkipWithError("this processor lacks the loop");
  return false;
}

// `ours` against one memchr pass over `text` (string_view::find of one byte is memchr), in the same
// iterations, taking turns at going first; `size` bytes a pass.
template <typename Ours>
void CompareWithMemchr(benchmark::State& state, const std::string& text, size_t size,
                       const Ours& ours) {
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] { return Seconds([&] { benchmark::DoNotOptimize(ours()); }); },
        [&] {
          return Seconds([&] { benchmark::DoNotOptimize(std::string_view(text).find(kAbsent)); });
        });
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

#if defined(__x86_64__)

// The first place where `a` is followed by `b`, or the size: 64 bytes a step at each width, each
// vector compared twice and the two results ANDed, then one test a step (as memchr's loops do).
size_t PairSse2(std::string_view text, char a, char b) {
  const char* const p = text.data();
  const __m128i first = _mm_set1_epi8(a);
  const __m128i second = _mm_set1_epi8(b);
  size_t k = 0;
  for (; k + 65 <= text.size(); k += 64) {
    __m128i any = _mm_setzero_si128();
    for (size_t j = 0; j < 64; j += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + j));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + j + 1));
      any = _mm_or_si128(any,
                         _mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second)));
    }
    if (_mm_movemask_epi8(any) != 0) return k;
  }
  return k;
}

__attribute__((target("avx2"))) size_t PairAvx2(std::string_view text, char a, char b) {
  const char* const p = text.data();
  const __m256i first = _mm256_set1_epi8(a);
  const __m256i second = _mm256_set1_epi8(b);
  size_t k = 0;
  for (; k + 129 <= text.size(); k += 128) {
    __m256i any = _mm256_setzero_si256();
    for (size_t j = 0; j < 128; j += 32) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + j));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + j + 1));
      any = _mm256_or_si256(
          any, _mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(next, second)));
    }
    if (_mm256_testz_si256(any, any) == 0) return k;
  }
  return k;
}

__attribute__((target("avx512f,avx512bw"))) size_t PairAvx512(std::string_view text, char a,
                                                              char b) {
  const char* const p = text.data();
  const __m512i first = _mm512_set1_epi8(a);
  const __m512i second = _mm512_set1_epi8(b);
  auto pair = [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
    return _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + k), first),
                                       _mm512_loadu_si512(p + k + 1), second);
  };
  size_t k = 0;
  for (; k + 129 <= text.size(); k += 128) {
    if (_kortestz_mask64_u8(pair(k), pair(k + 64)) == 0) return k;
  }
  return k;
}

size_t Pair(std::string_view text, ini::SearchLoop loop) {
  // A pair that no generated text holds, so that the test runs to the end.
  constexpr char kFirst = '\x01';
  constexpr char kSecond = '\x02';
  switch (loop) {
    case ini::SearchLoop::kAvx512:
      return PairAvx512(text, kFirst, kSecond);
    case ini::SearchLoop::kAvx2:
      return PairAvx2(text, kFirst, kSecond);
    default:
      return PairSse2(text, kFirst, kSecond);
  }
}

void BM_Pair(benchmark::State& state, Width width, size_t size) {
  if (!HasLoop(state, width)) return;
  const std::string text = MakeIniFile(Shape::kLongSections, size);
  if (Pair(text, width.loop) + 129 <= text.size()) {
    state.SkipWithError("the text holds the pair");
    return;
  }
  CompareWithMemchr(state, text, size, [&] { return Pair(text, width.loop); });
}

#endif

// A text of `size` bytes whose every line is a value that ends in a word and the target's name
// after a blank, the name in the place where a search tied to a header's or a key's start looks
// for it, then the target: what each candidate costs when every line is one.
std::string NameEndedValues(bool key, size_t size) {
  const std::string line = key ? "Note=Old ExciseTax\r\n" : "Type=Rental Unit\r\n";
  std::string text = "[Unit]\r\n";
  while (text.size() + line.size() < size) text += line;
  return text + (key ? "ExciseTax=1.10\r\n" : "[Unit]\r\n");
}

void BM_NameEndedValues(benchmark::State& state, bool key, Width width, size_t size) {
  if (!HasLoop(state, width)) return;
  const std::string text = NameEndedValues(key, size);
  const auto keys = ini::KeyFilter::ForName("ExciseTax");
  const ini::HeaderFilter headers = ini::HeaderFilter::ForName("Unit");
  auto search = [&] {
    return key ? ini::FindKeyOrHeaderLine(text, 8, *keys, width.width)
               : ini::FindHeaderLine(text, 8, headers, width.width);
  };
  if (search() != text.rfind(key ? "ExciseTax=" : "[Unit]")) {
    state.SkipWithError("the search did not find the target");
    return;
  }
  CompareWithMemchr(state, text, size, search);
}

void BM_Search(benchmark::State& state, Shape shape, Width width, size_t size) {
  if (!HasLoop(state, width)) return;
  const std::string text = MakeIniFile(shape, size);
  const size_t expected = IsOneSection(shape) ? text.rfind("OldExciseTax=") : text.rfind("[Unit]");
  if (Search(text, shape, width.width) != expected ||
      std::string_view(text).find(kAbsent) != std::string_view::npos) {
    state.SkipWithError("the search did not find the target");
    return;
  }
  CompareWithMemchr(state, text, size, [&] { return Search(text, shape, width.width); });
}

void RegisterAll() {
  // Every line a candidate first, then the dense shapes (the worst text for each search), then
  // the common ones.
  for (const bool key : {false, true}) {
    for (const Width& width : kWidths) {
      const std::string name = std::string(key ? "key" : "header") +
                               " search ÷ memchr/every line a value ending in the name/" +
                               width.name + "/1MB";
      benchmark::RegisterBenchmark(name.c_str(), BM_NameEndedValues, key, width, kMiB)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const Shape shape : {Shape::kDenseMany, Shape::kDenseLong, Shape::kManySections,
                            Shape::kLongSections, Shape::kDenseOne, Shape::kOneSection}) {
    for (const Width& width : kWidths) {
      for (const size_t size : kSizes) {
        const std::string name = std::string(IsOneSection(shape) ? "key" : "header") +
                                 " search ÷ memchr/" + ShapeName(shape) + "/" + width.name + "/" +
                                 SizeName(size);
        benchmark::RegisterBenchmark(name.c_str(), BM_Search, shape, width, size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
#if defined(__x86_64__)
  for (const Width& width : kWidths) {
    for (const size_t size : kSizes) {
      const std::string name =
          std::string("two-byte test ÷ memchr/") + width.name + "/" + SizeName(size);
      benchmark::RegisterBenchmark(name.c_str(), BM_Pair, width, size)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
#endif
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  morvale::bench::RegisterAll();
  return morvale::bench::RunBenchmarks(argc, argv, "Byte searches in memory");
}
