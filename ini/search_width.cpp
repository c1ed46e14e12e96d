#include "ini/search_width.h"

namespace morvale::ini {

#if defined(__x86_64__)

namespace {

// Asked of the processor once.
bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace

SearchLoop LoopFor(SearchWidth width) {
  if (width == SearchWidth::kWidest && HasAvx2()) return SearchLoop::kAvx2;
  if (width != SearchWidth::kBytes) return SearchLoop::kSse2;
  return SearchLoop::kBytes;
}

#else

SearchLoop LoopFor(SearchWidth) { return SearchLoop::kBytes; }

#endif

}  // namespace morvale::ini
