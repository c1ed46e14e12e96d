#include "ini/search_width.h"

namespace morvale::ini {

#if defined(__x86_64__)

namespace {

// Asked of the processor once. The AVX-512 loops use byte compares into mask registers (AVX-512BW)
// on 512-bit vectors (AVX-512F); the processor reports them only where the system saves their
// registers.
bool HasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512bw") != 0;
  }();
  return has;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace

SearchLoop LoopFor(SearchWidth width) {
  switch (width) {
    case SearchWidth::kWidest:
    case SearchWidth::kAvx512:
      if (HasAvx512()) return SearchLoop::kAvx512;
      [[fallthrough]];
    case SearchWidth::kAvx2:
      if (HasAvx2()) return SearchLoop::kAvx2;
      [[fallthrough]];
    case SearchWidth::kSse2:
      return SearchLoop::kSse2;
    case SearchWidth::kBytes:
      break;
  }
  return SearchLoop::kBytes;
}

#else

SearchLoop LoopFor(SearchWidth) { return SearchLoop::kBytes; }

#endif

}  // namespace morvale::ini
