// main of the Linux program: finds the program's own folder, starts GTK and the platform, then runs
// the program's one start-up (app/program_start.h) with the GTK window.
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/program_start.h"
#include "platform/platform_services.h"
#include "platform/program_folder.h"
#include "ui/gtk/font_alias.h"
#include "ui/gtk/gtk_form_window.h"
#include "ui/gtk/gtk_message_boxes.h"
#include "ui/gtk/icon.h"

namespace morvale {
namespace {

int Run(int argc, char** argv) {
  const std::u16string folder = ProgramFolder();
  // Before GTK starts, so every font it opens sees the alias.
  LoadFontAlias();
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = g_getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      std::fprintf(stderr, "morvale: cannot open a display: DISPLAY is not set\n");
    } else {
      std::fprintf(stderr, "morvale: cannot open display \"%s\"\n", display);
    }
    return 1;
  }
  SetDefaultWindowIcon();

  GtkMessageBoxes message_boxes;
  SetProcessPlatform({nullptr, &message_boxes});  // the real file-system object
  GtkFormWindow window;
  return RunProgram(ProcessPlatform(), window, folder,
                    [&window, &message_boxes](const std::function<void()>& click) {
                      window.SetClickHandler(click);
                      g_signal_connect(window.gtk_window(), "destroy", G_CALLBACK(gtk_main_quit),
                                       nullptr);
                      message_boxes.SetOwner(window.gtk_window());
                      window.Show();
                      gtk_main();
                      message_boxes.SetOwner(nullptr);
                      return true;
                    });
}

}  // namespace
}  // namespace morvale

int main(int argc, char** argv) { return morvale::Run(argc, argv); }
