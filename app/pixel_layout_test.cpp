#include "app/pixel_layout.h"

#include <gtest/gtest.h>

namespace morvale {
namespace {

void ExpectRect(const PixelRect& actual, const PixelRect& expected, const char* what, int dpi) {
  EXPECT_EQ(actual.left, expected.left) << what << " at " << dpi;
  EXPECT_EQ(actual.top, expected.top) << what << " at " << dpi;
  EXPECT_EQ(actual.width, expected.width) << what << " at " << dpi;
  EXPECT_EQ(actual.height, expected.height) << what << " at " << dpi;
}

// At 96 DPI these are the window's documented pixels; at 144 a half pixel rounds up; at 192 every
// twips value is a whole number of pixels. The label is placed from the frame's corner, so its
// client position (16, 24 at 96 DPI) is rounded once.
TEST(PixelLayoutTest, LayoutAt100_150And200Percent) {
  struct Case {
    int dpi;
    int client_width, client_height;
    PixelRect frame, label, button;
    int default_font_height, button_font_height;
  } cases[] = {
      {96, 437, 176, {8, 8, 417, 89}, {8, 16, 385, 65}, {120, 112, 193, 49}, -12, -16},
      {144, 656, 264, {12, 12, 626, 134}, {12, 24, 578, 98}, {180, 168, 290, 74}, -18, -24},
      {192, 874, 352, {16, 16, 834, 178}, {16, 32, 770, 130}, {240, 224, 386, 98}, -24, -32},
  };
  for (const auto& c : cases) {
    const PixelLayout layout = LayoutForDpi(c.dpi);
    EXPECT_EQ(layout.client_width, c.client_width) << c.dpi;
    EXPECT_EQ(layout.client_height, c.client_height) << c.dpi;
    ExpectRect(layout.frame, c.frame, "frame", c.dpi);
    ExpectRect(layout.label, c.label, "label", c.dpi);
    ExpectRect(layout.button, c.button, "button", c.dpi);
    EXPECT_EQ(layout.default_font_height, c.default_font_height) << c.dpi;
    EXPECT_EQ(layout.button_font_height, c.button_font_height) << c.dpi;
  }
}

}  // namespace
}  // namespace morvale
