// The writes of the kill drill, shared by the child that makes them and the parent that checks the
// file after each kill. Write n (counted from 0) sets ExciseTax when n is even and OldExciseTax
// when n is odd; each key toggles between two values of equal length, so every state of the file
// has the same size and state n is known from n alone.
#pragma once

#include <cstdint>

#include "drills/drill_files.h"

namespace morvale::drills {

struct KillWrite {
  const char* key;
  const char* value;
};

inline KillWrite NthKillWrite(uint64_t n) {
  const bool first_value = (n / 2) % 2 == 0;
  if (n % 2 == 0) return {"ExciseTax", first_value ? "1.10" : "1.08"};
  return {"OldExciseTax", first_value ? "1.08" : "1.05"};
}

// The keys after writes 0..n-1, starting from ExciseTax=1.08, OldExciseTax=1.05.
inline TaxKeys KillStateAfter(uint64_t n) {
  const uint64_t excise_writes = (n + 1) / 2;
  const uint64_t old_writes = n / 2;
  return {excise_writes % 2 == 1 ? "1.10" : "1.08", old_writes % 2 == 1 ? "1.08" : "1.05"};
}

}  // namespace morvale::drills
