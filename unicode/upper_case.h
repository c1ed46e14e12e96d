// The Unicode simple uppercase mapping of UTF-16 code units: how Windows folds case when it
// compares text, and how the INI engine compares names.
#pragma once

namespace morvale {

// The simple uppercase mapping of one UTF-16 code unit (the unit itself when it has none).
char16_t UpperCase(char16_t unit);

}  // namespace morvale
