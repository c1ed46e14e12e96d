// The files built into the program: the window and message-box icon images and the font alias,
// compiled into the executable from ui/gtk/resources/, so copying the one executable is the
// whole installation.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

namespace morvale {

// The bytes of the built-in file `name` ("fonts.conf", "icon-48.png", ...). Returns a new reference
// the caller unrefs, or nullptr when the program carries no such file.
GBytes* EmbeddedFile(const char* name);

// The built-in PNG image `name`, decoded. Returns a new pixbuf the caller unrefs, or nullptr when
// the program carries no such file or it is not a readable PNG.
GdkPixbuf* EmbeddedImage(const char* name);

}  // namespace morvale
