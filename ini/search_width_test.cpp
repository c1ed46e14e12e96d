#include "ini/search_width.h"

#include <gtest/gtest.h>

namespace morvale::ini {
namespace {

#if defined(__x86_64__)

// The searches' tables run every width; they test a loop only where the width gets its own loop.
TEST(IniSearchWidthTest, EachWidthRunsItsOwnLoopWhereTheProcessorHasIt) {
  EXPECT_EQ(LoopFor(SearchWidth::kSse2), SearchLoop::kSse2);
  EXPECT_EQ(LoopFor(SearchWidth::kBytes), SearchLoop::kBytes);
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  EXPECT_EQ(LoopFor(SearchWidth::kAvx2), avx2 ? SearchLoop::kAvx2 : SearchLoop::kSse2);
  const bool avx512 =
      avx2 && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  EXPECT_EQ(LoopFor(SearchWidth::kWidest),
            avx512 ? SearchLoop::kAvx512 : LoopFor(SearchWidth::kAvx2));
  if (!avx2)
    GTEST_SKIP() << "this processor has no AVX2: the AVX2 and AVX-512BW loops are not run here";
  if (!avx512) {
    EXPECT_EQ(LoopFor(SearchWidth::kAvx512), SearchLoop::kAvx2);
    GTEST_SKIP() << "this processor has no AVX-512BW: the AVX-512BW loops are not run here (the "
                    "tables' avx512bw rows run the AVX2 loops)";
  }
  EXPECT_EQ(LoopFor(SearchWidth::kAvx512), SearchLoop::kAvx512);
}

#else

TEST(IniSearchWidthTest, EachWidthRunsItsOwnLoopWhereTheProcessorHasIt) {
  EXPECT_EQ(LoopFor(SearchWidth::kWidest), SearchLoop::kBytes);
  GTEST_SKIP() << "not x86-64: only the byte-by-byte loop exists here";
}

#endif

}  // namespace
}  // namespace morvale::ini
