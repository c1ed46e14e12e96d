// The folder of the running program, where it finds everything it works on. Each back end has its
// body (platform/<os>/program_folder_<os>.cpp); both front ends hand it to the start-up.
#pragma once

#include <string>

namespace morvale {

// The folder of this process's executable, in the Windows form the program's paths take (no
// trailing backslash but for a drive root, "/" on Linux), or the empty text when the system cannot
// say. On Linux every symbolic link of the path is resolved.
std::u16string ProgramFolder();

}  // namespace morvale
