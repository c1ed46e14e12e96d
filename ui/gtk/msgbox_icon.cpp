/*
 * Turns a message-box style and a DPI into a picture: the style gives a name, the DPI a size, and
 * LoadMsgBoxIcon finds the embedded image for both, scaling it when that size is not built in.
 */
#include "ui/gtk/msgbox_icon.h"

#include <cstring>
#include <iterator>
#include <string>

#include "platform/message_box.h"
#include "ui/gtk/embedded.h"

namespace morvale {

namespace {

// The sizes rendered into the program, smallest first; CMakeLists.txt renders the same list.
constexpr int kRenderedPixels[] = {32, 40, 48, 64};
// Must hold every name MsgBoxIconName returns, or LoadMsgBoxIcon refuses it.
constexpr const char* kNames[] = {"error", "question", "warning", "information"};

bool KnownName(const char* name) {
  for (const char* known : kNames) {
    if (std::strcmp(known, name) == 0) return true;
  }
  return false;
}

}  // namespace

const char* MsgBoxIconName(int32_t style) {
  switch (MsgBoxIcon(style)) {
    case kMbCritical:
      return "error";
    case kMbQuestion:
      return "question";
    case kMbExclamation:
      return "warning";
    case kMbInformation:
      return "information";
    default:
      return nullptr;
  }
}

// Adding 48, half of 96, rounds: 110 DPI gives 3568 / 96 = 37.
int MsgBoxIconPixels(int dpi) { return (32 * dpi + 48) / 96; }

GdkPixbuf* LoadMsgBoxIcon(const char* name, int pixels) {
  if (name == nullptr || pixels <= 0 || !KnownName(name)) return nullptr;
  // Starts at the largest, which stays when nothing is big enough: 56 takes 64, and so does 96.
  int source = kRenderedPixels[std::size(kRenderedPixels) - 1];
  for (int rendered : kRenderedPixels) {
    if (rendered >= pixels) {
      source = rendered;
      break;
    }
  }
  const std::string file = "msgbox-" + std::string(name) + "-" + std::to_string(source) + ".png";
  GdkPixbuf* image = EmbeddedImage(file.c_str());
  if (image == nullptr || source == pixels) return image;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(image, pixels, pixels, GDK_INTERP_HYPER);
  g_object_unref(image);
  return scaled;
}

}  // namespace morvale
