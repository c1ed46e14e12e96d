// cShlwVB::VBMakeSureDirectoryPathExists: the walk from the drive down that creates missing
// folders.
#include <memory>
#include <string>

#include "pathutil/shlwvb.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"

namespace morvale {

bool cShlwVB::VBMakeSureDirectoryPathExists(std::u16string strPathName) {
  // Declared outside the handler so that it is released after the box, on every path.
  std::unique_ptr<FileSystem> file_system;
  try {
    file_system = services_.make_file_system();
    const std::u16string path = VBAddBackslash(strPathName);
    // The walk starts at the drive ("C:", "\\srv\share") and the separator after it. A path with no
    // drive starts at the root when it begins with a backslash, and at the current folder when it
    // does not ("a\b" gives "a\", then "a\b\"); so does a drive without a separator ("C:x").
    std::u16string prefix = file_system->GetDriveName(path);
    if (prefix.size() < path.size() && path[prefix.size()] == u'\\') prefix.push_back(u'\\');

    // The rest ends in a backslash, so every folder name is followed by one. An empty name (two
    // backslashes in a row) leaves the prefix as it is, and that folder is asked about again.
    size_t start = prefix.size();
    for (size_t end = path.find(u'\\', start); end != std::u16string::npos;
         start = end + 1, end = path.find(u'\\', start)) {
      prefix.append(path, start, end - start);
      prefix = VBAddBackslash(prefix);
      if (!file_system->FolderExists(prefix)) file_system->CreateFolder(prefix);
    }
    return true;
  } catch (const RuntimeError& error) {
    ShowMsgBox(services_, NumberAndDescription(error), kMbCritical);
    return false;
  }
}

}  // namespace morvale
