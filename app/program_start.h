// The one start-up of both programs: the load step, the window, and what happens to an error that
// nothing else handled. The front ends (GTK, Win32) hand in their window and a function that shows
// it until it is closed; the rest is the same on both.
#pragma once

#include <functional>
#include <string>

#include "platform/form_window.h"
#include "platform/platform_services.h"

namespace morvale {

// Shows the window, with `click` as its button's action, and returns once it is closed; false when
// the window could not be made or its message loop failed.
using ShowWindowUntilClosed = std::function<bool(const std::function<void()>& click)>;

// Runs the program from `app_folder` (Windows form). The load step first: an error that escapes it
// is shown once and the status is 1, with no window shown; a start-up error the load step showed
// itself gives its status. Then the window: an error that escapes a click is shown and the window
// stays. No exception leaves this function or the click it hands to `show`, so none crosses a
// toolkit's or Windows' callback. Returns the process exit status.
int RunProgram(const PlatformServices& services, FormWindow& window,
               const std::u16string& app_folder, const ShowWindowUntilClosed& show);

// Runs `action`; an exception that escapes it is shown in an error box (number and description:
// the error's own, 7 for memory, 51 for anything else). Returns false when one escaped.
bool RunShowingErrors(const PlatformServices& services,
                      const std::function<void()>& action) noexcept;

}  // namespace morvale
