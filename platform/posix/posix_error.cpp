#include "platform/posix/posix_error.h"

#include <cerrno>

#include "platform/posix/path_mapping.h"

namespace morvale {

RuntimeError PosixError(int error_number, std::u16string_view path) {
  int32_t number = kErrPathFileAccess;
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      number = kErrPathNotFound;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      number = kErrPermissionDenied;
      break;
    case EEXIST:
      number = kErrFileAlreadyExists;
      break;
    case ENOSPC:
      number = kErrDiskFull;
      break;
    default:
      break;
  }
  return RuntimeErrorAbout(number, ShownNativePath(path));
}

}  // namespace morvale
