// The main window's layout (app/layout.h, in twips) in pixels at one DPI, and the heights of its
// two fonts, so the window is laid out afresh for every DPI it is shown at.
#pragma once

#include <cstdint>

namespace morvale {

struct PixelRect {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
};

struct PixelLayout {
  int32_t client_width;
  int32_t client_height;
  PixelRect frame;   // in the client area
  PixelRect label;   // in the frame, as the label is the frame's child
  PixelRect button;  // in the client area
  // LOGFONT heights: negative, the character height in pixels of the face's point size.
  int32_t default_font_height;  // frame and label
  int32_t button_font_height;
};

// Each edge is rounded once from twips, so a control sits where the twips put it at any DPI: the
// label's place in the frame is its place in the client area less the frame's.
PixelLayout LayoutForDpi(int32_t dpi);

}  // namespace morvale
