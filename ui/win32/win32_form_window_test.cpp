// The real window under the system's window manager (wine's, under the test run's X display).
#include "ui/win32/win32_form_window.h"

#include <gtest/gtest.h>

#include "app/texts.h"
#include "runtime/utf.h"

namespace morvale {
namespace {

std::u16string TextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

std::u16string ClassOf(HWND window) {
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// The control's place in its parent's client area.
PixelRect PlaceOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return PixelRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void ExpectPlace(HWND control, const PixelRect& expected, const char* what) {
  const PixelRect actual = PlaceOf(control);
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.width, expected.width) << what;
  EXPECT_EQ(actual.height, expected.height) << what;
}

SIZE ClientSize(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return SIZE{rect.right, rect.bottom};
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  GetObjectW(handle, sizeof(font), &font);
  return font;
}

class Win32FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetLabelText(texts::kLabelText);  // the load step sets it before the window exists
    ASSERT_TRUE(form_.Create([this] { ++clicks_; }, SW_SHOWNORMAL))
        << "no window (error " << GetLastError() << "): is there an X display?";
    ASSERT_EQ(form_.dpi(), 96u) << "the test prefix must run at 96 DPI";
    Pump();
  }

  void TearDown() override {
    if (form_.hwnd() != nullptr) DestroyWindow(form_.hwnd());
    Pump();  // takes the WM_QUIT of the window's end, too
  }

  // Runs the window's messages as the program's loop does; true when WM_QUIT came.
  bool Pump() {
    bool quit = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        continue;
      }
      if (form_.PreTranslate(&message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return quit;
  }

  Win32FormWindow form_{GetModuleHandleW(nullptr)};
  int clicks_ = 0;
};

TEST_F(Win32FormTest, FixedSingleBorderWithSystemMenuAndCloseBoxOnly) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form_.hwnd(), GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(style & WS_SYSMENU, 0u);
  EXPECT_EQ(style & WS_THICKFRAME, 0u);
  EXPECT_EQ(style & WS_MINIMIZEBOX, 0u);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
  EXPECT_TRUE(IsWindowVisible(form_.hwnd()));
  EXPECT_EQ(TextOf(form_.hwnd()), texts::kWindowTitle);
}

TEST_F(Win32FormTest, LayoutAt96Dpi) {
  const SIZE client = ClientSize(form_.hwnd());
  EXPECT_EQ(client.cx, 437);
  EXPECT_EQ(client.cy, 176);
  ExpectPlace(form_.frame(), {8, 8, 417, 89}, "Frame1");
  ExpectPlace(form_.label(), {8, 16, 385, 65}, "Label1 in Frame1");
  ExpectPlace(form_.button(), {120, 112, 193, 49}, "Command1");
  EXPECT_EQ(GetParent(form_.label()), form_.frame());
}

TEST_F(Win32FormTest, ControlsTextsAndFonts) {
  EXPECT_EQ(ClassOf(form_.frame()), u"Button");
  EXPECT_EQ(GetWindowLongPtrW(form_.frame(), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  EXPECT_EQ(TextOf(form_.frame()), u"");
  EXPECT_EQ(ClassOf(form_.label()), u"MorvaleLabel");
  EXPECT_EQ(TextOf(form_.label()), texts::kLabelText);
  EXPECT_EQ(TextOf(form_.button()), u"実\u3000行");

  struct Case {
    const char* what;
    HWND control;
    LONG height;
    LONG weight;
  } cases[] = {
      {"Command1", form_.button(), -16, 700},
      {"Frame1", form_.frame(), -12, 400},
      {"Label1", form_.label(), -12, 400},
  };
  for (const auto& c : cases) {
    const LOGFONTW font = FontOf(c.control);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)),
              u"ＭＳ Ｐゴシック")
        << c.what;
    EXPECT_EQ(font.lfHeight, c.height) << c.what;
    EXPECT_EQ(font.lfWeight, c.weight) << c.what;
    EXPECT_EQ(font.lfCharSet, 128) << c.what;
    EXPECT_FALSE(font.lfItalic) << c.what;
    EXPECT_FALSE(font.lfUnderline) << c.what;
  }

  form_.SetLabelText(u"a\r\nb");
  EXPECT_EQ(TextOf(form_.label()), u"a\r\nb");
}

TEST_F(Win32FormTest, ButtonIsTheOnlyTabStopAndHasTheFocus) {
  EXPECT_EQ(GetFocus(), form_.button());
  EXPECT_NE(GetWindowLongPtrW(form_.button(), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetWindowLongPtrW(form_.frame(), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetWindowLongPtrW(form_.label(), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetNextDlgTabItem(form_.hwnd(), form_.button(), FALSE), form_.button());
}

TEST_F(Win32FormTest, EnterAndSpacePressTheButtonEscapeDoesNot) {
  PostMessageW(form_.button(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(clicks_, 1) << "Enter";

  PostMessageW(form_.button(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(clicks_, 1) << "Escape";
  EXPECT_TRUE(IsWindow(form_.hwnd()));

  PostMessageW(form_.button(), WM_KEYDOWN, VK_SPACE, 0);
  PostMessageW(form_.button(), WM_KEYUP, VK_SPACE, 0);
  Pump();
  EXPECT_EQ(clicks_, 2) << "Space";
}

TEST_F(Win32FormTest, SetEnabledDisablesTheWholeWindow) {
  form_.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(form_.hwnd()));
  SendMessageW(form_.button(), BM_CLICK, 0, 0);
  form_.SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(form_.hwnd()));
  SendMessageW(form_.button(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(Win32FormTest, DpiChangeLaysTheWindowOutAgain) {
  RECT suggested{40, 30, 40 + 900, 30 + 400};
  SendMessageW(form_.hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(form_.dpi(), 192u);
  const SIZE client = ClientSize(form_.hwnd());
  EXPECT_EQ(client.cx, 874);
  EXPECT_EQ(client.cy, 352);
  ExpectPlace(form_.frame(), {16, 16, 834, 178}, "Frame1");
  ExpectPlace(form_.label(), {16, 32, 770, 130}, "Label1 in Frame1");
  ExpectPlace(form_.button(), {240, 224, 386, 98}, "Command1");
  EXPECT_EQ(FontOf(form_.button()).lfHeight, -32);
  EXPECT_EQ(FontOf(form_.label()).lfHeight, -24);
  RECT window;
  GetWindowRect(form_.hwnd(), &window);
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 30);
}

TEST_F(Win32FormTest, ClosingEndsTheMessageLoop) {
  SendMessageW(form_.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form_.hwnd(), nullptr);
  EXPECT_TRUE(Pump());
}

}  // namespace
}  // namespace morvale
