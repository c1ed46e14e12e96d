#include "ui/gtk/icon.h"

#include <gtk/gtk.h>

#include <iterator>

#include "ui/gtk/embedded.h"

namespace morvale {

namespace {

// Decodes one built-in PNG. Returns a new pixbuf, or nullptr when it is missing or unreadable.
GdkPixbuf* LoadImage(const char* name) {
  GBytes* bytes = EmbeddedFile(name);
  if (bytes == nullptr) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GdkPixbuf* image = nullptr;
  if (loader != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const guchar*>(g_bytes_get_data(bytes, &size));
    const bool written = gdk_pixbuf_loader_write(loader, data, size, nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
      image = gdk_pixbuf_loader_get_pixbuf(loader);
      if (image != nullptr) g_object_ref(image);
    }
    g_object_unref(loader);
  }
  g_bytes_unref(bytes);
  return image;
}

}  // namespace

bool SetDefaultWindowIcon() {
  GList* images = nullptr;
  int loaded = 0;
  static constexpr const char* kImages[] = {"icon-48.png", "icon-32.png", "icon-24.png"};
  for (const char* name : kImages) {
    if (GdkPixbuf* image = LoadImage(name)) {
      images = g_list_append(images, image);
      ++loaded;
    }
  }
  if (images != nullptr) gtk_window_set_default_icon_list(images);
  g_list_free_full(images, g_object_unref);
  return loaded == static_cast<int>(std::size(kImages));
}

}  // namespace morvale
