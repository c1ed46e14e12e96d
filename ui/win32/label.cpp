#include "ui/win32/label.h"

#include "ui/win32/window_procedure_guard.h"

namespace morvale {

namespace {

bool IsWordUnit(char16_t unit) { return unit > u' ' && unit < 0x80; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Appends the lines of one logical line (no line break inside) to `lines`.
void WrapOne(std::u16string_view rest, const std::function<size_t(std::u16string_view)>& fit,
             std::vector<std::u16string>& lines) {
  if (rest.empty()) {
    lines.emplace_back();
    return;
  }
  while (!rest.empty()) {
    size_t count = fit(rest);
    if (count >= rest.size()) {
      lines.emplace_back(rest);
      return;
    }
    if (count > 0 && IsHighSurrogate(rest[count - 1])) --count;
    if (count == 0) count = IsHighSurrogate(rest[0]) && rest.size() > 1 ? 2 : 1;
    size_t next = count;
    // Inside a Latin word: break before the word, after the space or character that precedes it.
    if (IsWordUnit(rest[count - 1]) && IsWordUnit(rest[count])) {
      size_t start = count - 1;
      while (start > 0 && IsWordUnit(rest[start - 1])) --start;
      if (start > 0) count = next = start;
    }
    while (count > 0 && rest[count - 1] == u' ' && count < rest.size()) --count;
    if (count == 0) count = next;
    lines.emplace_back(rest.substr(0, count));
    while (next < rest.size() && rest[next] == u' ') ++next;
    rest.remove_prefix(next);
  }
}

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Draws the text's lines in `font` (null: the DC's) into `client` of `dc`. The lines are made in
// memory, which can fail (std::bad_alloc).
void DrawLines(HWND window, HDC dc, HFONT font, const RECT& client) {
  // The line height is the character height: |lfHeight| for a font made by character height.
  LOGFONTW logical{};
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int line_height = metrics.tmHeight - metrics.tmInternalLeading;
  if (font != nullptr && GetObjectW(font, sizeof(logical), &logical) && logical.lfHeight < 0) {
    line_height = -logical.lfHeight;
  }

  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                                 static_cast<int>(text.size()))));
  const auto fit = [dc, &client](std::u16string_view piece) {
    int count = 0;
    SIZE size;
    GetTextExtentExPointW(dc, reinterpret_cast<const wchar_t*>(piece.data()),
                          static_cast<int>(piece.size()), client.right, &count, nullptr, &size);
    return static_cast<size_t>(count);
  };
  int y = 0;
  for (const std::u16string& line : WrapLines(text, fit)) {
    if (y >= client.bottom) break;
    ExtTextOutW(dc, 0, y, ETO_CLIPPED, &client, Wide(line), static_cast<UINT>(line.size()),
                nullptr);
    y += line_height;
  }
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

  const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(window, 0));
  const HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The paint is ended whatever happens to the text: a label without its lines beats a device
  // context never given back.
  try {
    DrawLines(window, dc, font, client);
  } catch (...) {
  }
  if (old_font != nullptr) SelectObject(dc, old_font);
  EndPaint(window, &paint);
}

LRESULT HandleLabelMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole control
    case WM_SETFONT:
      SetWindowLongPtrW(window, 0, static_cast<LONG_PTR>(w_param));
      if (LOWORD(l_param)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(window, 0);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, w_param, l_param);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // clicks go to what lies beneath, as on a static control
    default:
      return DefWindowProcW(window, message, w_param, l_param);
  }
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  return GuardedMessage(window, message, w_param, l_param,
                        [=] { return HandleLabelMessage(window, message, w_param, l_param); });
}

}  // namespace

std::vector<std::u16string> WrapLines(std::u16string_view text,
                                      const std::function<size_t(std::u16string_view)>& fit) {
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  for (size_t start = 0;;) {
    const size_t end = text.find_first_of(u"\r\n", start);
    WrapOne(text.substr(start, end == std::u16string_view::npos ? end : end - start), fit, lines);
    if (end == std::u16string_view::npos) break;
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  return lines;
}

bool RegisterLabelClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = LabelProc;
  window_class.cbWndExtra = sizeof(LONG_PTR);  // the font
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kLabelWindowClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace morvale
