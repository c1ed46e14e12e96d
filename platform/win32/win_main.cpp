// Morvale.exe's entry point: the load step first, then the window, or the start-up error's exit.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <string>

#include "app/main_form.h"
#include "platform/platform_services.h"
#include "platform/runtime_error.h"
#include "platform/utf.h"
#include "platform/win32/form_window_win32.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/program_folder.h"

namespace morvale {
namespace {

// Shows an error that nothing else handled, with its number and description on two lines.
void ShowUnhandled(MessageBoxes& boxes, const RuntimeError& error) {
  boxes.MsgBox(NumberAndDescription(error), kMbCritical, std::nullopt);
}

int Run(HINSTANCE instance, int show_command) {
  // The manifest asks for common controls 6; registering their classes gives the visual styles.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Win32MessageBoxes boxes;
  SetProcessPlatform(PlatformServices{nullptr, &boxes});
  Win32Form window(instance);
  fMain form(ProcessPlatform(), window, ProgramFolder());

  // The load step runs before the window exists, so the start-up error has no window behind it.
  try {
    form.Form_Load();
  } catch (const RuntimeError& e) {
    ShowUnhandled(boxes, e);
    return 1;
  }
  if (form.Unloaded()) return form.ExitStatus();

  const auto click = [&form, &boxes] {
    try {
      form.Command1_Click();
    } catch (const RuntimeError& e) {
      ShowUnhandled(boxes, e);
    }
  };
  if (!window.Create(click, show_command)) {
    ShowUnhandled(boxes, RuntimeError(51));
    return 1;
  }
  boxes.SetOwner(window.hwnd());

  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    if (window.PreTranslate(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace
}  // namespace morvale

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  return morvale::Run(instance, show_command);
}
