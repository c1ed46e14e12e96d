// main of the Linux program: finds the program's own folder, starts GTK and the platform, then runs
// the program's one start-up (app/program_start.h) with the GTK window.
#include <gtk/gtk.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/program_start.h"
#include "platform/platform_services.h"
#include "platform/posix/path_mapping.h"
#include "ui/gtk/font_alias.h"
#include "ui/gtk/gtk_form_window.h"
#include "ui/gtk/gtk_message_boxes.h"
#include "ui/gtk/icon.h"

namespace morvale {
namespace {

// The folder of the running executable with every symlink resolved, or empty when the system
// cannot tell. /proc/self/exe names the real file; `argv0` is the fallback where it is missing.
std::string ProgramFolder(const char* argv0) {
  std::string file;
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    file.assign(buffer, static_cast<size_t>(length));
  } else if (char* real = realpath(argv0, nullptr)) {
    file = real;
    free(real);
  }
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : file.substr(0, slash);
}

int Run(int argc, char** argv) {
  const std::string folder = ProgramFolder(argv[0]);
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
  return RunProgram(ProcessPlatform(), window, FromNativePath(folder),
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
