// The folder of the running program, in the form the load step takes it.
#pragma once

#include <string>

namespace morvale {

// The folder part of an executable's full path: everything before the last backslash, which is kept
// only for a drive root ("C:\Morvale.exe" gives "C:\", "C:\a\Morvale.exe" gives "C:\a"). A path
// without a backslash gives the empty text.
std::u16string FolderOfModulePath(const std::u16string& module_path);

// The folder of this process's executable (GetModuleFileNameW), or the empty text when the system
// cannot say.
std::u16string ProgramFolder();

}  // namespace morvale
