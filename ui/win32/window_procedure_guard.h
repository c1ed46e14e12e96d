// The boundary between a window procedure and the system that calls it. No C++ exception may
// unwind into Windows' own frames: the 32-bit program's exceptions (DWARF unwind tables) cannot
// pass them at all, so one that tries ends the program, and even where they could the system's
// state would be left half-updated. Every window procedure of the program runs its handling through
// GuardedMessage.
#pragma once

#include <windows.h>

namespace morvale {

// Returns `handle()`; when an exception escapes it, the message gets the system's default handling
// instead (DefWindowProcW) and the exception ends here. Never throws.
template <typename Handler>
LRESULT GuardedMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                       Handler&& handle) noexcept {
  try {
    return handle();
  } catch (...) {
    return DefWindowProcW(window, message, w_param, l_param);
  }
}

}  // namespace morvale
