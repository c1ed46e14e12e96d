// The DPI of a window and the DPI-dependent metrics the main window needs. The per-monitor
// functions of Windows 10 are looked up at run time; on older systems (and before a window exists)
// the system-wide DPI of the screen stands in, with the classic functions.
#pragma once

#include <windows.h>

namespace morvale {

// The DPI `window` is shown at (96 at 100 %, 144 at 150 %, 192 at 200 %); the screen's DPI when
// `window` is null or the system cannot tell per window.
UINT WindowDpi(HWND window);

// The outer size of a window with the given styles whose client area is `client_width` by
// `client_height` pixels at `dpi`.
SIZE OuterSizeForClient(int client_width, int client_height, DWORD style, DWORD ex_style, UINT dpi);

// GetSystemMetrics at `dpi` (SM_CXICON and the like).
int SystemMetricForDpi(int index, UINT dpi);

}  // namespace morvale
