// probe.exe: what the GUI tests cannot see from X, read from the windows of a running Morvale.exe
// through the system's own window functions. Prints one "name value" line per fact, in UTF-8.
//   probe window <title>   the main window: client size, the screen's DPI, enabled, focus on the
//                          button, the label's lines
//   probe box <caption>    a message box: owner, the owner's enabled state, icon, text lines,
//   buttons
//   probe short-path <path>  the path as GetShortPathNameW gives it ("short-path <path>"), and
//                          whether each part survives the ANSI code page ("ansi-safe 1" or 0);
//                          exits 1 when the call fails
//   probe error-text <n>   the system's text of Windows error n ("error-text <line>" per line)
//   probe hold <file>      opens the file sharing nothing, as a program that has it open for
//                          itself, says "held 1" and keeps it until it is ended; exits 1 when the
//                          file cannot be opened
// Both window verbs also say whether the window is the foreground window (keys go to it) and
// whether it is painted (neither it nor a control in it waits for WM_PAINT), so the tests wait for
// that rather than for a fixed time. A button is printed with its place on the screen: "button <x>
// <y> <width> <height> <text>". Exits 0 when the window was found, 1 when not, 2 on a bad command
// line.
#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

void Print(const std::string& name, const std::string& value) {
  const std::string line = name + " " + value + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The window's place on the screen: "left top width height".
std::string ScreenPlace(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top);
}

// Each CR LF separated line of `text` as one "name line" line.
void PrintLines(const std::string& name, const std::wstring& text) {
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L"\r\n", start);
    Print(name, Utf8(text.substr(start, end == std::wstring::npos ? end : end - start)));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
}

// The screen's DPI as a DPI-aware program sees it (the window's own DPI cannot be asked across
// processes).
int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

BOOL CALLBACK FindUnpainted(HWND child, LPARAM context) {
  if (!GetUpdateRect(child, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(context) = false;
  return FALSE;
}

// The state every probe reports: "foreground" and "painted", each 1 or 0.
void PrintState(HWND window) {
  Print("foreground", GetForegroundWindow() == window ? "1" : "0");
  bool painted = !GetUpdateRect(window, nullptr, FALSE);
  if (painted) EnumChildWindows(window, FindUnpainted, reinterpret_cast<LPARAM>(&painted));
  Print("painted", painted ? "1" : "0");
}

int ProbeWindow(const std::wstring& title) {
  const HWND window = FindWindowW(nullptr, title.c_str());
  if (window == nullptr) return 1;
  RECT client;
  GetClientRect(window, &client);
  Print("client", std::to_string(client.right) + " " + std::to_string(client.bottom));
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  Print("client-origin", std::to_string(origin.x) + " " + std::to_string(origin.y));
  Print("system-dpi", std::to_string(SystemDpi()));
  Print("visible", IsWindowVisible(window) ? "1" : "0");
  Print("enabled", IsWindowEnabled(window) ? "1" : "0");
  const HWND button = GetDlgItem(window, IDOK);
  Print("button", ScreenPlace(button) + " " + Utf8(TextOf(button)));
  Print("focus-on-button", button != nullptr && FocusOf(window) == button ? "1" : "0");
  const HWND frame = GetDlgItem(window, 101);
  PrintLines("label", TextOf(GetDlgItem(frame, 102)));
  PrintState(window);
  return 0;
}

struct BoxSearch {
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BoxSearch*>(context);
  if (ClassOf(window) == L"#32770" && TextOf(window) == search->caption &&
      IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

constexpr int kIconSize = 32;

// A 32 x 32 bitmap to draw into, with its pixels.
struct Canvas {
  Canvas() {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = kIconSize;
    format.bmiHeader.biHeight = -kIconSize;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bitmap =
        CreateDIBSection(dc, &format, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<DWORD> Pixels() {
    GdiFlush();
    return std::vector<DWORD>(bits, bits + kIconSize * kIconSize);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  DWORD* bits = nullptr;
};

// The icon a box shows, told by its picture on the screen: the system message-box icon that,
// drawn on the same ground, differs least from it.
std::string IconName(HWND icon_control) {
  RECT place;
  GetWindowRect(icon_control, &place);
  Canvas shown;
  const HDC screen = GetDC(nullptr);
  BitBlt(shown.dc, 0, 0, kIconSize, kIconSize, screen, place.left, place.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  const std::vector<DWORD> seen = shown.Pixels();
  const COLORREF ground = GetPixel(shown.dc, 0, 0);

  const struct {
    LPCWSTR id;
    const char* name;
  } icons[] = {{IDI_HAND, "stop"},
               {IDI_QUESTION, "question"},
               {IDI_EXCLAMATION, "warning"},
               {IDI_ASTERISK, "information"}};
  std::string best = "none";
  long long best_difference = -1;
  for (const auto& icon : icons) {
    Canvas drawn;
    const HBRUSH brush = CreateSolidBrush(ground);
    const RECT all{0, 0, kIconSize, kIconSize};
    FillRect(drawn.dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(drawn.dc, 0, 0, LoadIconW(nullptr, icon.id), kIconSize, kIconSize, 0, nullptr,
               DI_NORMAL);
    const std::vector<DWORD> expected = drawn.Pixels();
    long long difference = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        difference += std::abs(static_cast<int>((expected[i] >> shift) & 0xFF) -
                               static_cast<int>((seen[i] >> shift) & 0xFF));
      }
    }
    if (best_difference < 0 || difference < best_difference) {
      best_difference = difference;
      best = icon.name;
    }
  }
  return best;
}

int ProbeBox(const std::wstring& caption) {
  BoxSearch search{caption};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return 1;
  const HWND owner = GetWindow(search.found, GW_OWNER);
  Print("owner", owner != nullptr ? Utf8(TextOf(owner)) : "-");
  if (owner != nullptr) Print("owner-enabled", IsWindowEnabled(owner) ? "1" : "0");
  std::string icon = "none";
  for (HWND child = GetWindow(search.found, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      icon = IconName(child);
    } else if (kind == L"Static" && GetWindowTextLengthW(child) > 0) {
      PrintLines("text", TextOf(child));
    } else if (kind == L"Button" && (style & WS_VISIBLE) != 0) {
      Print("button", ScreenPlace(child) + " " + Utf8(TextOf(child)));
    }
  }
  Print("icon", icon);
  PrintState(search.found);
  return 0;
}

// Per-monitor DPI aware like Morvale.exe, so the system reports the window's real pixels and DPI.
void BecomeDpiAware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  const auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
  if (set_context == nullptr || !set_context(per_monitor_v2)) SetProcessDPIAware();
}

// What the change run asks of a folder that the ANSI code page cannot hold: its short path, and
// whether that survives a trip through the code page.
int ProbeShortPath(const std::wstring& path) {
  const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0) {
    Print("error", std::to_string(GetLastError()));
    return 1;
  }
  std::wstring short_path(needed, L'\0');
  short_path.resize(GetShortPathNameW(path.c_str(), short_path.data(), needed));
  Print("short-path", Utf8(short_path));
  const int size =
      WideCharToMultiByte(CP_ACP, 0, short_path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, short_path.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  std::wstring back(short_path.size() + 1, L'\0');
  back.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, back.data(),
                                                      static_cast<int>(back.size()))));
  if (!back.empty() && back.back() == L'\0') back.pop_back();
  Print("ansi-safe", back == short_path ? "1" : "0");
  return 0;
}

// The text FormatMessageW gives in the user's language, as the program shows it.
int ProbeErrorText(const std::wstring& number) {
  wchar_t buffer[1024] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(std::wcstoul(number.c_str(), nullptr, 10)), 0, buffer,
                     static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) return 1;
  std::wstring text(buffer, length);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) Print("error-text", Utf8(text.substr(start, end - start)));
    start = end + 2;
  }
  return 0;
}

int ProbeHold(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Print("error", std::to_string(GetLastError()));
    return 1;
  }
  Print("held", "1");
  Sleep(INFINITE);
  CloseHandle(file);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  BecomeDpiAware();
  const std::wstring command = argv[1];
  if (command == L"window") return ProbeWindow(argv[2]);
  if (command == L"box") return ProbeBox(argv[2]);
  if (command == L"short-path") return ProbeShortPath(argv[2]);
  if (command == L"error-text") return ProbeErrorText(argv[2]);
  if (command == L"hold") return ProbeHold(argv[2]);
  return 2;
}
