// main of the Linux program: finds the program's own folder, sets up the platform, runs fMain's
// load step and, unless it ended the program, shows the window until the user closes it.
#include <gtk/gtk.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "app/main_form.h"
#include "platform/gtk/font_alias.h"
#include "platform/gtk/gtk_form_window.h"
#include "platform/gtk/gtk_message_boxes.h"
#include "platform/gtk/icon.h"
#include "platform/message_box.h"
#include "platform/platform_services.h"
#include "platform/posix/path_mapping.h"
#include "platform/runtime_error.h"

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
  fMain form(ProcessPlatform(), window, FromNativePath(folder));
  form.Form_Load();
  if (form.Unloaded()) return form.ExitStatus();

  // No exception may cross GTK's C frames: what the click did not handle itself is shown here.
  window.SetClickHandler([&form] {
    try {
      form.Command1_Click();
    } catch (const RuntimeError& e) {
      ShowMsgBox(ProcessPlatform(), NumberAndDescription(e), kMbCritical);
    } catch (const std::exception&) {
      ShowMsgBox(ProcessPlatform(), NumberAndDescription(RuntimeError(51)), kMbCritical);
    }
  });
  g_signal_connect(window.gtk_window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  message_boxes.SetOwner(window.gtk_window());
  window.Show();
  gtk_main();
  message_boxes.SetOwner(nullptr);
  return form.ExitStatus();
}

}  // namespace
}  // namespace morvale

int main(int argc, char** argv) { return morvale::Run(argc, argv); }
