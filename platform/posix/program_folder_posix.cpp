// ProgramFolder on Linux: /proc/self/exe names the executable's real file; where it is missing the
// name the program was started by (argv[0], as glibc keeps it) is resolved instead.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/posix/path_mapping.h"
#include "platform/program_folder.h"

namespace morvale {

std::u16string ProgramFolder() {
  std::string file;
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    file.assign(buffer, static_cast<size_t>(length));
  } else if (char* real = realpath(program_invocation_name, nullptr)) {
    file = real;
    free(real);
  }
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return FromNativePath(slash == 0 ? "/" : file.substr(0, slash));
}

}  // namespace morvale
