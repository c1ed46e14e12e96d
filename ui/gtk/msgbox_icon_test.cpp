// The built-in message-box icons: which one each style shows, their size at each DPI, and that
// each is the Windows shape in its colours at every size (points inside the body, on the sign and
// outside the shape are sampled).
#include "ui/gtk/msgbox_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/gtk/gtk_display_test_util.h"

namespace morvale {
namespace {

TEST(MsgBoxIconTest, IconOfEachStyle) {
  struct Case {
    int32_t style;
    const char* name;  // nullptr: no icon
  };
  const Case cases[] = {
      {0, nullptr},
      {1, nullptr},
      {256 + 1, nullptr},
      {16, "error"},
      {32, "question"},
      {48, "warning"},
      {64, "information"},
      {1 + 32 + 256, "question"},
      {1 + 48 + 256, "warning"},
      {16 + 1, "error"},
      {64 + 256, "information"},
  };
  for (const Case& c : cases) {
    const char* name = MsgBoxIconName(c.style);
    EXPECT_EQ(name == nullptr ? "(none)" : std::string(name), c.name == nullptr ? "(none)" : c.name)
        << "style " << c.style;
  }
}

TEST(MsgBoxIconTest, PixelsAtDpi) {
  const int cases[][2] = {{96, 32}, {120, 40}, {144, 48}, {192, 64}, {72, 24}, {110, 37}};
  for (const auto& c : cases) EXPECT_EQ(MsgBoxIconPixels(c[0]), c[1]) << c[0] << " dpi";
}

enum class Colour { kClear, kRed, kBlue, kYellow, kWhite, kBlack, kOther };

const char* ColourName(Colour colour) {
  switch (colour) {
    case Colour::kClear:
      return "transparent";
    case Colour::kRed:
      return "red";
    case Colour::kBlue:
      return "blue";
    case Colour::kYellow:
      return "yellow";
    case Colour::kWhite:
      return "white";
    case Colour::kBlack:
      return "black";
    case Colour::kOther:
      break;
  }
  return "other";
}

// The colour of the pixel at (fx, fy), fractions of the width and height.
Colour ColourAt(GdkPixbuf* image, double fx, double fy) {
  const int x = static_cast<int>(fx * gdk_pixbuf_get_width(image));
  const int y = static_cast<int>(fy * gdk_pixbuf_get_height(image));
  const guchar* p = testing::PixelAt(image, x, y);
  const int r = p[0], g = p[1], b = p[2], a = p[3];
  if (a < 32) return Colour::kClear;
  if (a < 224) return Colour::kOther;
  if (r > 230 && g > 230 && b > 230) return Colour::kWhite;
  if (r < 60 && g < 60 && b < 60) return Colour::kBlack;
  if (r > 150 && g < 110 && b < 110) return Colour::kRed;
  if (b > 140 && r < 120 && b > g) return Colour::kBlue;
  if (r > 200 && g > 160 && b < 110) return Colour::kYellow;
  return Colour::kOther;
}

struct Point {
  double x, y;
  Colour colour;
  const char* what;
};

TEST(MsgBoxIconTest, WindowsShapesInTheirColoursAtEverySize) {
  struct Case {
    const char* name;
    Point points[5];
  };
  const Case cases[] = {
      {"error",
       {{0.5, 0.12, Colour::kRed, "circle"},
        {0.5, 0.5, Colour::kWhite, "middle of the cross"},
        {0.36, 0.36, Colour::kWhite, "arm of the cross"},
        {0.5, 0.36, Colour::kRed, "between the arms"},
        {0.06, 0.06, Colour::kClear, "corner outside the circle"}}},
      {"question",
       {{0.5, 0.12, Colour::kBlue, "circle"},
        {0.63, 0.38, Colour::kWhite, "hook of the question mark"},
        {0.5, 0.75, Colour::kWhite, "dot of the question mark"},
        {0.36, 0.62, Colour::kBlue, "left of the stem"},
        {0.06, 0.06, Colour::kClear, "corner outside the circle"}}},
      {"warning",
       {{0.3, 0.8, Colour::kYellow, "triangle"},
        {0.5, 0.45, Colour::kBlack, "bar of the exclamation mark"},
        {0.5, 0.755, Colour::kBlack, "dot of the exclamation mark"},
        {0.06, 0.5, Colour::kClear, "left of the triangle's side"},
        {0.94, 0.5, Colour::kClear, "right of the triangle's side"}}},
      {"information",
       {{0.5, 0.12, Colour::kBlue, "circle"},
        {0.5, 0.29, Colour::kWhite, "dot of the i"},
        {0.5, 0.6, Colour::kWhite, "stem of the i"},
        {0.63, 0.38, Colour::kBlue, "where a question mark's hook would be"},
        {0.06, 0.06, Colour::kClear, "corner outside the circle"}}},
  };
  // The rendered sizes, and sizes scaled down, between and up from them.
  const int sizes[] = {32, 40, 48, 64, 24, 37, 96};
  for (const Case& c : cases) {
    for (int size : sizes) {
      GdkPixbuf* image = LoadMsgBoxIcon(c.name, size);
      ASSERT_NE(image, nullptr) << c.name << " at " << size << " px";
      EXPECT_EQ(gdk_pixbuf_get_width(image), size) << c.name;
      EXPECT_EQ(gdk_pixbuf_get_height(image), size) << c.name;
      ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image)) << c.name;
      for (const Point& p : c.points) {
        EXPECT_STREQ(ColourName(ColourAt(image, p.x, p.y)), ColourName(p.colour))
            << c.name << " at " << size << " px, " << p.what;
      }
      g_object_unref(image);
    }
  }
}

TEST(MsgBoxIconTest, UnknownNameOrSizeGivesNoImage) {
  EXPECT_EQ(LoadMsgBoxIcon(nullptr, 32), nullptr);
  EXPECT_EQ(LoadMsgBoxIcon("dialog-error", 32), nullptr);
  EXPECT_EQ(LoadMsgBoxIcon("error", 0), nullptr);
}

}  // namespace
}  // namespace morvale
