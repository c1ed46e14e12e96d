#include "ui/gtk/font_alias.h"

#include <fontconfig/fontconfig.h>

#include <string>

#include "ui/gtk/embedded.h"

namespace morvale {

bool LoadFontAlias() {
  GBytes* bytes = EmbeddedFile("fonts.conf");
  if (bytes == nullptr) return false;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // fontconfig wants a NUL-terminated document.
  const std::string xml(data, size);
  g_bytes_unref(bytes);
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return false;
  return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcTrue) == FcTrue;
}

}  // namespace morvale
