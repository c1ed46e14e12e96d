// The program's window icon: 48, 32 and 24 px images built into the executable.
#pragma once

namespace morvale {

// Makes the built-in images the default icon of every window the program opens afterwards.
// Returns true when all three images were set; on failure windows keep the theme's icon.
bool SetDefaultWindowIcon();

}  // namespace morvale
