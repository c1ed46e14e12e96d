// The files built into the program: the window icon images and the font alias, compiled into the
// executable from ui/gtk/resources/, so copying the one executable is the whole installation.
#pragma once

#include <glib.h>

namespace morvale {

// The bytes of the built-in file `name` ("fonts.conf", "icon-48.png", ...). Returns a new reference
// the caller unrefs, or nullptr when the program carries no such file.
GBytes* EmbeddedFile(const char* name);

}  // namespace morvale
