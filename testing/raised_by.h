// RaisedBy: runs a call and gives the number of the RuntimeError it raised, or nothing when it
// returned normally, so that tables of cases can hold "raises 6" beside their other results.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/runtime_error.h"

namespace morvale::testing {

std::optional<int32_t> RaisedBy(auto&& call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error.number();
  }
  return std::nullopt;
}

}  // namespace morvale::testing
