// Morvale.exe's entry point: the program's one start-up (app/program_start.h) with the Win32 window
// and its message loop.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#include <functional>
#include <string>

#include "app/program_start.h"
#include "platform/message_box.h"
#include "platform/platform_services.h"
#include "platform/program_folder.h"
#include "runtime/runtime_error.h"
#include "ui/win32/win32_form_window.h"
#include "ui/win32/win32_message_boxes.h"

namespace morvale {
namespace {

int Run(HINSTANCE instance, int show_command) {
  // The manifest asks for common controls 6; registering their classes gives the visual styles.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Win32MessageBoxes boxes;
  SetProcessPlatform(PlatformServices{nullptr, &boxes});
  Win32FormWindow window(instance);
  // The load step runs before the window exists, so the start-up error has no window behind it.
  return RunProgram(ProcessPlatform(), window, ProgramFolder(),
                    [&](const std::function<void()>& click) {
                      if (!window.Create(click, show_command)) return false;
                      boxes.SetOwner(window.hwnd());
                      MSG message;
                      BOOL got;
                      while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
                        if (got == -1) return false;
                        if (window.PreTranslate(&message)) continue;
                        TranslateMessage(&message);
                        DispatchMessageW(&message);
                      }
                      return true;
                    });
}

}  // namespace
}  // namespace morvale

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // RunProgram stops every error of the program; what is left is the set-up around it (the
  // program's folder, the platform), which fails only when memory runs out. Said in a box when
  // memory allows, and the program ends with status 1 rather than by std::terminate.
  try {
    return morvale::Run(instance, show_command);
  } catch (...) {
    try {
      const std::u16string text = morvale::StandardDescription(morvale::kErrOutOfMemory);
      MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()),
                  reinterpret_cast<const wchar_t*>(morvale::kApplicationTitle), MB_ICONSTOP);
    } catch (...) {
    }
    return 1;
  }
}
