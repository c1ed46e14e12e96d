// The window's layout in twips (1/1440 inch; 15 twips are one pixel at 96 DPI). Label1 is placed
// inside Frame1; the other controls in the window's client area.
#pragma once

#include <cstdint>

namespace morvale::layout {

struct Rect {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
};

inline constexpr int32_t kClientWidth = 6555;
inline constexpr int32_t kClientHeight = 2640;
inline constexpr Rect kFrame1{120, 120, 6255, 1335};
inline constexpr Rect kLabel1{120, 240, 5775, 975};  // measured from Frame1's top-left corner
inline constexpr Rect kCommand1{1800, 1680, 2895, 735};

// Tab order: Command1 first; it is the only control that takes the focus.
inline constexpr int32_t kTabIndexCommand1 = 0;
inline constexpr int32_t kTabIndexFrame1 = 1;
inline constexpr int32_t kTabIndexLabel1 = 2;

// Fonts. The button's is its own: ＭＳ Ｐゴシック 12 pt bold. The frame and the label set none, so
// they show the font a Japanese Windows gives a dialog's controls: ＭＳ Ｐゴシック (the
// proportional gothic) at 9 pt. The twips above were laid out in that face; at another face or size
// the label's five lines would not fit its 975 twips, so both front ends ask for that face and
// size.
inline constexpr char16_t kButtonFontFace[] = u"ＭＳ Ｐゴシック";
inline constexpr int32_t kButtonFontPoints = 12;
inline constexpr int32_t kButtonFontWeight = 700;
inline constexpr int32_t kButtonFontCharset = 128;  // Shift_JIS
inline constexpr char16_t kDefaultFontFace[] = u"ＭＳ Ｐゴシック";
inline constexpr int32_t kDefaultFontPoints = 9;

// Twips to pixels at `dpi`, rounded to the nearest pixel.
constexpr int32_t TwipsToPixels(int32_t twips, int32_t dpi) {
  return static_cast<int32_t>((static_cast<int64_t>(twips) * dpi + 720) / 1440);
}

}  // namespace morvale::layout
