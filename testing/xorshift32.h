// Xorshift32: small, fast pseudo-random numbers that are the same on every machine, for generated
// test and benchmark inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvale::testing {

class Xorshift32 {
 public:
  // A seed of 0 (which xorshift cannot leave) is replaced by a fixed one.
  explicit Xorshift32(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // 0 <= result < n. REQUIRES: n > 0.
  size_t Below(size_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

}  // namespace morvale::testing
