/*
 * Collects the embedded window icons and hands those that loaded to GTK as the default.
 */
#include "ui/gtk/icon.h"

#include <gtk/gtk.h>

#include <iterator>

#include "ui/gtk/embedded.h"

namespace morvale {

bool SetDefaultWindowIcon() {
  GList* images = nullptr;
  int loaded = 0;
  static constexpr const char* kImages[] = {"icon-48.png", "icon-32.png", "icon-24.png"};
  for (const char* name : kImages) {
    if (GdkPixbuf* image = EmbeddedImage(name)) {
      images = g_list_append(images, image);
      ++loaded;
    }
  }
  if (images != nullptr) gtk_window_set_default_icon_list(images);
  // GTK keeps its own references, so ours are dropped; an empty list is fine.
  g_list_free_full(images, g_object_unref);
  return loaded == static_cast<int>(std::size(kImages));
}

}  // namespace morvale
