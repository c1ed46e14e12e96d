#include "ui/win32/win32_form_window.h"

#include "app/layout.h"
#include "app/texts.h"
#include "platform/message_box.h"
#include "runtime/runtime_error.h"
#include "ui/win32/dpi.h"
#include "ui/win32/label.h"
#include "ui/win32/window_procedure_guard.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0  // sent to per-monitor aware windows; older headers lack the name
#endif

namespace morvale {

namespace {

constexpr wchar_t kWindowClass[] = L"MorvaleMainWindow";

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

HFONT MakeFont(int32_t height, int32_t weight, int32_t charset, const char16_t* face) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, static_cast<DWORD>(charset),
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, Wide(face));
}

HICON LoadProgramIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResourceId), IMAGE_ICON,
                                       size, size, LR_DEFAULTCOLOR));
}

void Place(HWND control, const PixelRect& rect) {
  MoveWindow(control, rect.left, rect.top, rect.width, rect.height, TRUE);
}

// Registers the window class once per process. False (with GetLastError set) on failure.
bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  const UINT dpi = WindowDpi(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadProgramIcon(instance, SystemMetricForDpi(SM_CXICON, dpi));
  window_class.hIconSm = LoadProgramIcon(instance, SystemMetricForDpi(SM_CXSMICON, dpi));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32FormWindow::Win32FormWindow(HINSTANCE instance) : instance_(instance) {}

Win32FormWindow::~Win32FormWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  ReleaseFonts();
  ReleaseIcons();
}

void Win32FormWindow::SetLabelText(const std::u16string& text) {
  label_text_ = text;
  if (label_ != nullptr) SetWindowTextW(label_, Wide(label_text_.c_str()));
}

void Win32FormWindow::SetEnabled(bool enabled) {
  if (window_ != nullptr) EnableWindow(window_, enabled ? TRUE : FALSE);
}

bool Win32FormWindow::Create(std::function<void()> on_click, int show_command) {
  on_click_ = std::move(on_click);
  if (!RegisterWindowClass(instance_, &Win32FormWindow::WindowProc) ||
      !RegisterLabelClass(instance_)) {
    return false;
  }

  // Sized for the screen's DPI first; ApplyDpi corrects it once the window knows its own.
  const UINT screen_dpi = WindowDpi(nullptr);
  const PixelLayout first = LayoutForDpi(static_cast<int32_t>(screen_dpi));
  const SIZE outer = OuterSizeForClient(first.client_width, first.client_height, kMainWindowStyle,
                                        kMainWindowExStyle, screen_dpi);
  window_ = CreateWindowExW(kMainWindowExStyle, kWindowClass, Wide(texts::kWindowTitle),
                            kMainWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx, outer.cy,
                            nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;

  // Created in tab order: Command1 (the only tab stop), Frame1, then Label1 inside Frame1.
  button_ = CreateWindowExW(0, L"BUTTON", Wide(texts::kButtonCaption),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(kCommand1Id), instance_, nullptr);
  frame_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 0, 0,
                           window_, reinterpret_cast<HMENU>(kFrame1Id), instance_, nullptr);
  label_ =
      CreateWindowExW(0, kLabelWindowClass, Wide(label_text_.c_str()), WS_CHILD | WS_VISIBLE, 0, 0,
                      0, 0, frame_, reinterpret_cast<HMENU>(kLabel1Id), instance_, nullptr);
  if (button_ == nullptr || frame_ == nullptr || label_ == nullptr) {
    const DWORD error = GetLastError();
    DestroyWindow(window_);
    window_ = button_ = frame_ = label_ = nullptr;
    // WM_DESTROY posted the quit message: taken back, so that the error box the caller shows next
    // is not closed by it at once.
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    SetLastError(error);
    return false;
  }

  ApplyDpi(WindowDpi(window_), nullptr);
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
  SetFocus(button_);
  return true;
}

bool Win32FormWindow::PreTranslate(MSG* message) {
  return window_ != nullptr && IsDialogMessageW(window_, message);
}

void Win32FormWindow::ApplyDpi(UINT dpi, const POINT* origin) {
  dpi_ = dpi;
  const PixelLayout pixels = LayoutForDpi(static_cast<int32_t>(dpi));

  // New fonts first, then the old ones go: a control never holds a deleted font.
  const HFONT old_default = default_font_;
  const HFONT old_button = button_font_;
  default_font_ =
      MakeFont(pixels.default_font_height, FW_NORMAL, SHIFTJIS_CHARSET, layout::kDefaultFontFace);
  button_font_ = MakeFont(pixels.button_font_height, layout::kButtonFontWeight,
                          layout::kButtonFontCharset, layout::kButtonFontFace);
  SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(default_font_), FALSE);
  SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(default_font_), FALSE);
  SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(button_font_), FALSE);
  if (old_default != nullptr) DeleteObject(old_default);
  if (old_button != nullptr) DeleteObject(old_button);

  Place(button_, pixels.button);
  Place(frame_, pixels.frame);
  Place(label_, pixels.label);

  const HICON old_big = big_icon_;
  const HICON old_small = small_icon_;
  big_icon_ = LoadProgramIcon(instance_, SystemMetricForDpi(SM_CXICON, dpi));
  small_icon_ = LoadProgramIcon(instance_, SystemMetricForDpi(SM_CXSMICON, dpi));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  if (old_big != nullptr) DestroyIcon(old_big);
  if (old_small != nullptr) DestroyIcon(old_small);

  const SIZE outer = OuterSizeForClient(pixels.client_width, pixels.client_height, kMainWindowStyle,
                                        kMainWindowExStyle, dpi);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (origin == nullptr ? SWP_NOMOVE : 0);
  SetWindowPos(window_, nullptr, origin ? origin->x : 0, origin ? origin->y : 0, outer.cx, outer.cy,
               flags);
  // The frame the system actually draws can differ from the computed one (a DPI change the title
  // bar does not follow, say): correct the outer size once so the client area is exact.
  RECT client;
  GetClientRect(window_, &client);
  const int missing_width = pixels.client_width - client.right;
  const int missing_height = pixels.client_height - client.bottom;
  if (missing_width != 0 || missing_height != 0) {
    SetWindowPos(window_, nullptr, 0, 0, outer.cx + missing_width, outer.cy + missing_height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32FormWindow::ReleaseFonts() {
  if (default_font_ != nullptr) DeleteObject(default_font_);
  if (button_font_ != nullptr) DeleteObject(button_font_);
  default_font_ = button_font_ = nullptr;
}

void Win32FormWindow::ReleaseIcons() {
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
  big_icon_ = small_icon_ = nullptr;
}

LRESULT CALLBACK Win32FormWindow::WindowProc(HWND window, UINT message, WPARAM w_param,
                                             LPARAM l_param) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l_param);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, w_param, l_param);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = self->button_ = self->frame_ = self->label_ = nullptr;
    return DefWindowProcW(window, message, w_param, l_param);
  }
  if (self->window_ == nullptr) self->window_ = window;
  return GuardedMessage(window, message, w_param, l_param,
                        [&] { return self->Handle(message, w_param, l_param); });
}

LRESULT Win32FormWindow::Handle(UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(w_param) == kCommand1Id && HIWORD(w_param) == BN_CLICKED && on_click_) {
        // No exception may cross the system's frames. The program's click reports its own errors
        // (app/program_start.h); this is the last guard for any other handler.
        try {
          on_click_();
        } catch (...) {
          MessageBoxW(window_, Wide(StandardDescription(kErrInternal).c_str()),
                      Wide(kApplicationTitle), MB_ICONSTOP);
        }
      }
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(kCommand1Id, DC_HASDEFID);
    case WM_ACTIVATE:
      // Command1 is the only control that takes the focus: give it back whenever the window is
      // activated again (after a message box, or a switch to another program).
      if (LOWORD(w_param) != WA_INACTIVE && button_ != nullptr) SetFocus(button_);
      return 0;
    case WM_SETFOCUS:
      if (button_ != nullptr) SetFocus(button_);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(l_param);
      const POINT origin{suggested->left, suggested->top};
      ApplyDpi(HIWORD(w_param), &origin);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, w_param, l_param);
  }
}

}  // namespace morvale
