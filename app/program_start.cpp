#include "app/program_start.h"

#include <exception>
#include <new>

#include "app/main_form.h"
#include "platform/message_box.h"
#include "runtime/runtime_error.h"

namespace morvale {

namespace {

// The box for an error nothing else handled. A box that cannot be shown leaves nothing else to do.
void ShowUnhandled(const PlatformServices& services, const RuntimeError& error) noexcept {
  try {
    ShowMsgBox(services, NumberAndDescription(error), kMbCritical);
  } catch (...) {
  }
}

}  // namespace

bool RunShowingErrors(const PlatformServices& services,
                      const std::function<void()>& action) noexcept {
  try {
    action();
    return true;
  } catch (const RuntimeError& e) {
    ShowUnhandled(services, e);
  } catch (const std::bad_alloc&) {
    ShowUnhandled(services, RuntimeError(kErrOutOfMemory));
  } catch (...) {
    ShowUnhandled(services, RuntimeError(kErrInternal));
  }
  return false;
}

int RunProgram(const PlatformServices& services, FormWindow& window,
               const std::u16string& app_folder, const ShowWindowUntilClosed& show) {
  int status = 1;
  RunShowingErrors(services, [&] {
    fMain form(services, window, app_folder);
    if (!RunShowingErrors(services, [&form] { form.Form_Load(); })) return;
    if (form.Unloaded()) {
      status = form.ExitStatus();
      return;
    }
    const std::function<void()> click = [&services, &form] {
      RunShowingErrors(services, [&form] { form.Command1_Click(); });
    };
    if (!show(click)) throw RuntimeError(kErrInternal);
    status = form.ExitStatus();
  });
  return status;
}

}  // namespace morvale
