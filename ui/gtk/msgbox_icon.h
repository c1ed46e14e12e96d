// The four message-box icons, drawn for this program in the shapes a Windows user knows (a red
// circle with a white cross, a blue circle with a question mark, a yellow triangle with an
// exclamation mark, a blue circle with an i) and built into the executable, so the boxes look
// the same on every desktop theme.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>

namespace morvale {

// The name of the icon a style's icon value shows ("error" for 16, "question" for 32, "warning"
// for 48, "information" for 64), or nullptr for a style without an icon.
const char* MsgBoxIconName(int32_t style);

// The icons' size in pixels at `dpi`: 32 at 96 DPI, in proportion at other resolutions, rounded
// to the nearest pixel.
int MsgBoxIconPixels(int dpi);

// The icon `name` (one MsgBoxIconName gives) `pixels` wide and high. The built-in images were
// rendered for 96, 120, 144 and 192 DPI; another size is scaled from the nearest larger one (or
// the largest). Returns a new pixbuf the caller unrefs, or nullptr for an unknown name or a
// missing image.
GdkPixbuf* LoadMsgBoxIcon(const char* name, int pixels);

}  // namespace morvale
