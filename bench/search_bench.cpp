// The engine's byte searches with the text already in memory, at each width the processor has,
// against one memchr pass over the same bytes: what the search itself adds to a read near the end
// of a file, apart from reading the file. No goal: the reads' goals are engine_bench's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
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

void BM_Search(benchmark::State& state, Shape shape, Width width, size_t size) {
  if (ini::LoopFor(width.width) != width.loop) {
    state.SkipWithError("this processor lacks the loop");
    return;
  }
  const std::string text = MakeIniFile(shape, size);
  const size_t expected = IsOneSection(shape) ? text.rfind("OldExciseTax=") : text.rfind("[Unit]");
  if (Search(text, shape, width.width) != expected ||
      std::string_view(text).find(kAbsent) != std::string_view::npos) {
    state.SkipWithError("the search did not find the target");
    return;
  }
  Comparison comparison(state);
  for (auto _ : state) {
    comparison.AddInTurn(
        [&] {
          return Seconds([&] { benchmark::DoNotOptimize(Search(text, shape, width.width)); });
        },
        [&] {
          return Seconds(
              // One memchr pass (string_view::find of one byte is memchr).
              [&] { benchmark::DoNotOptimize(std::string_view(text).find(kAbsent)); });
        });
  }
  comparison.Finish(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void RegisterAll() {
  // The dense shapes first: the worst text for each search, then the common one.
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
}

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  morvale::bench::RegisterAll();
  return morvale::bench::RunBenchmarks(argc, argv, "Byte searches in memory");
}
