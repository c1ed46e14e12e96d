#include "app/pixel_layout.h"

#include "app/layout.h"

namespace morvale {

namespace {

PixelRect ToPixels(const layout::Rect& twips, int32_t origin_left, int32_t origin_top,
                   int32_t dpi) {
  return PixelRect{layout::TwipsToPixels(origin_left + twips.left, dpi),
                   layout::TwipsToPixels(origin_top + twips.top, dpi),
                   layout::TwipsToPixels(twips.width, dpi),
                   layout::TwipsToPixels(twips.height, dpi)};
}

// The LOGFONT height of `points` at `dpi`, rounded to the nearest pixel.
int32_t FontHeight(int32_t points, int32_t dpi) { return -((points * dpi + 36) / 72); }

}  // namespace

PixelLayout LayoutForDpi(int32_t dpi) {
  PixelLayout result{};
  result.client_width = layout::TwipsToPixels(layout::kClientWidth, dpi);
  result.client_height = layout::TwipsToPixels(layout::kClientHeight, dpi);
  result.frame = ToPixels(layout::kFrame1, 0, 0, dpi);
  result.label = ToPixels(layout::kLabel1, layout::kFrame1.left, layout::kFrame1.top, dpi);
  result.label.left -= result.frame.left;
  result.label.top -= result.frame.top;
  result.button = ToPixels(layout::kCommand1, 0, 0, dpi);
  result.default_font_height = FontHeight(layout::kDefaultFontPoints, dpi);
  result.button_font_height = FontHeight(layout::kButtonFontPoints, dpi);
  return result;
}

}  // namespace morvale
