// Win32FormWindow: the main window as Windows shows it, created with CreateWindowExW: a fixed
// single border with icon, system menu and close box (no minimise or maximise box), a group box
// without text holding the label, and the push button. Laid out from twips at the window's DPI, and
// again on WM_DPICHANGED. The label's text may be set before the window exists (the load step runs
// first).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/pixel_layout.h"
#include "platform/form_window.h"

namespace morvale {

class Win32FormWindow : public FormWindow {
 public:
  // Control IDs. The button is IDOK, so Enter reaches it through the dialog manager's keyboard
  // handling even when the focus is elsewhere.
  static constexpr int kCommand1Id = IDOK;
  static constexpr int kFrame1Id = 101;
  static constexpr int kLabel1Id = 102;

  explicit Win32FormWindow(HINSTANCE instance);
  ~Win32FormWindow() override;
  Win32FormWindow(const Win32FormWindow&) = delete;
  Win32FormWindow& operator=(const Win32FormWindow&) = delete;

  void SetLabelText(const std::u16string& text) override;
  void SetEnabled(bool enabled) override;

  // Creates the window and its controls, calls `on_click` for every press of the button, and shows
  // the window with `show_command` (SW_SHOWDEFAULT for a program's window), the button focused.
  // Returns false when the window could not be created; GetLastError then says why.
  bool Create(std::function<void()> on_click, int show_command);

  // Gives a message of the thread to the window's keyboard handling (Tab, Enter, Space on the
  // button). True when it was handled there and must not be dispatched again.
  bool PreTranslate(MSG* message);

  HWND hwnd() const { return window_; }
  HWND button() const { return button_; }
  HWND frame() const { return frame_; }
  HWND label() const { return label_; }
  UINT dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param);
  LRESULT Handle(UINT message, WPARAM w_param, LPARAM l_param);
  // Fonts, icons, the controls' places and the window's size at `dpi`; `origin`, when given, is
  // where the window's top-left corner goes (WM_DPICHANGED suggests one).
  void ApplyDpi(UINT dpi, const POINT* origin);
  void ReleaseFonts();
  void ReleaseIcons();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND frame_ = nullptr;
  HWND label_ = nullptr;
  HWND button_ = nullptr;
  HFONT default_font_ = nullptr;
  HFONT button_font_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  UINT dpi_ = 96;
  std::u16string label_text_;
  std::function<void()> on_click_;
};

// The window's styles: a fixed single border, title bar, system menu and close box. (No
// WS_CLIPCHILDREN: the group box draws only its edge, so the window paints the ground beneath it.)
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kMainWindowExStyle = 0;

// The resource ID of the program's icon in the executable.
inline constexpr int kIconResourceId = 1;

}  // namespace morvale
