// How the Windows back end finds the program's folder (ProgramFolder, platform/program_folder.h)
// in the executable's full path.
#pragma once

#include <string>

namespace morvale {

// The folder part of an executable's full path: everything before the last backslash, which is kept
// only for a drive root ("C:\Morvale.exe" gives "C:\", "C:\a\Morvale.exe" gives "C:\a"). A path
// without a backslash gives the empty text.
std::u16string FolderOfModulePath(const std::u16string& module_path);

}  // namespace morvale
