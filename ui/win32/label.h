// The label control of the main window: multi-line text that breaks at CR LF and wraps at the
// control's width, with lines exactly as tall as the font's character height. (The system's static
// control spaces lines by the face's full cell height, which for the faces that stand in for
// ＭＳ Ｐゴシック where it is not installed would push the explanation's fifth line out of the
// label's 65 px.)
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvale {

inline constexpr wchar_t kLabelWindowClass[] = L"MorvaleLabel";

// Registers the label's window class once per process; false (GetLastError set) on failure. The
// control takes its text from WM_SETTEXT and its font from WM_SETFONT, as a static control does.
bool RegisterLabelClass(HINSTANCE instance);

// `text` split into the lines the label draws. CR LF (or a lone CR or LF) ends a line; a line too
// wide is wrapped where `fit` says it must be: `fit(piece)` is how many leading code units of
// `piece` fit the width. A Latin word is carried whole to the next line when a space before it
// allows, other text (Japanese) breaks between any two characters, a surrogate pair never. Every
// line holds at least one character. An empty text has no lines.
std::vector<std::u16string> WrapLines(std::u16string_view text,
                                      const std::function<size_t(std::u16string_view)>& fit);

}  // namespace morvale
