// The code page 932 codec (ToAnsi, FromAnsi) against glibc's iconv "CP932" on the same 10 MB of
// mixed Japanese text, both in the same iteration. Throughput counts code page 932 bytes in both
// directions; each side makes its output string inside the timing.
#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "bench/bench_main.h"
#include "bench/fixtures.h"
#include "platform/code_page.h"

namespace morvale::bench {
namespace {

constexpr size_t kTextSize = size_t{10} * 1024 * 1024;

const std::string& Cp932Text() {
  static const std::string text = MakeJapaneseText(kTextSize);
  return text;
}

const std::u16string& Utf16Text() {
  static const std::u16string text = FromAnsi(Cp932Text());
  return text;
}

// One iconv conversion descriptor for the life of a benchmark.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (reinterpret_cast<intptr_t>(cd_) == -1) throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts all of [in, in + size) into `out` (at most `room` bytes); returns the bytes written,
  // or throws when iconv stops early.
  size_t Convert(const char* in, size_t size, char* out, size_t room) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = out;
    size_t out_left = room;
    if (iconv(cd_, &in_ptr, &size, &out_ptr, &out_left) == static_cast<size_t>(-1) || size != 0) {
      throw std::runtime_error("iconv stopped before the end of the text");
    }
    return room - out_left;
  }

 private:
  iconv_t cd_;
};

// What iconv gives for the text, made the way our functions make theirs: an output string of the
// largest size, cut to what was written.
std::u16string IconvDecode(Iconv& cd, const std::string& bytes) {
  std::u16string out(bytes.size(), u'\0');
  const size_t written =
      cd.Convert(bytes.data(), bytes.size(), reinterpret_cast<char*>(out.data()), out.size() * 2);
  out.resize(written / 2);
  return out;
}

std::string IconvEncode(Iconv& cd, const std::u16string& text) {
  std::string out(text.size() * 2, '\0');
  out.resize(cd.Convert(reinterpret_cast<const char*>(text.data()), text.size() * 2, out.data(),
                        out.size()));
  return out;
}

void Finish(benchmark::State& state, Comparison& comparison, double iconv_seconds) {
  comparison.Finish(1.0, /*strictly_below=*/true);
  const double bytes = static_cast<double>(state.iterations()) * Cp932Text().size();
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["limit_bytes_per_second"] = bytes / iconv_seconds;
}

void BM_FromAnsi(benchmark::State& state) {
  Iconv cd("UTF-16LE", "CP932");
  if (IconvDecode(cd, Cp932Text()) != Utf16Text()) {
    state.SkipWithError("iconv and FromAnsi disagree on the text");
    return;
  }
  Comparison comparison(state);
  double iconv_total = 0;
  for (auto _ : state) {
    const double ours = Seconds([] { benchmark::DoNotOptimize(FromAnsi(Cp932Text()).data()); });
    const double limit =
        Seconds([&] { benchmark::DoNotOptimize(IconvDecode(cd, Cp932Text()).data()); });
    comparison.Add(ours, limit);
    iconv_total += limit;
  }
  Finish(state, comparison, iconv_total);
}

void BM_ToAnsi(benchmark::State& state) {
  Iconv cd("CP932", "UTF-16LE");
  if (IconvEncode(cd, Utf16Text()) != Cp932Text() || ToAnsi(Utf16Text()) != Cp932Text()) {
    state.SkipWithError("iconv and ToAnsi disagree on the text");
    return;
  }
  Comparison comparison(state);
  double iconv_total = 0;
  for (auto _ : state) {
    const double ours = Seconds([] { benchmark::DoNotOptimize(ToAnsi(Utf16Text()).data()); });
    const double limit =
        Seconds([&] { benchmark::DoNotOptimize(IconvEncode(cd, Utf16Text()).data()); });
    comparison.Add(ours, limit);
    iconv_total += limit;
  }
  Finish(state, comparison, iconv_total);
}

BENCHMARK(BM_FromAnsi)->Name("FromAnsi/10MB")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToAnsi)->Name("ToAnsi/10MB")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvale::bench

int main(int argc, char** argv) {
  return morvale::bench::RunBenchmarks(argc, argv, "Code page 932 codec");
}
