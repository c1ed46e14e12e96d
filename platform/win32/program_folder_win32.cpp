// ProgramFolder on Windows: the folder of the path GetModuleFileNameW gives for the executable.
#include "platform/win32/program_folder_win32.h"

#include <windows.h>

#include "platform/program_folder.h"

namespace morvale {

std::u16string FolderOfModulePath(const std::u16string& module_path) {
  const size_t slash = module_path.rfind(u'\\');
  if (slash == std::u16string::npos) return {};
  const bool drive_root = slash == 2 && module_path[1] == u':';
  return module_path.substr(0, drive_root ? slash + 1 : slash);
}

std::u16string ProgramFolder() {
  // The path can be longer than MAX_PATH; grow the buffer until it fits.
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), size);
    if (length == 0) return {};
    if (length < size) {
      path.resize(length);
      return FolderOfModulePath(path);
    }
    if (size >= 32768) return {};
    path.resize(size * 2);
  }
}

}  // namespace morvale
