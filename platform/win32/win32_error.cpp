#include "platform/win32/win32_error.h"

#include <windows.h>

namespace morvale {

int32_t RuntimeErrorNumberFor(uint32_t windows_error) {
  switch (windows_error) {
    case ERROR_FILE_NOT_FOUND:
      return kErrFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return kErrPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kErrPermissionDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kErrFileAlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kErrDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kErrBadFileName;
    case ERROR_NOT_READY:
      return kErrDiskNotReady;
    default:
      return kErrPathFileAccess;
  }
}

RuntimeError WindowsError(uint32_t windows_error, std::u16string_view path) {
  return RuntimeErrorAbout(RuntimeErrorNumberFor(windows_error), path);
}

}  // namespace morvale
