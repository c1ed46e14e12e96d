// Windows' file virtualization as the change run meets it. Windows redirects the writes of a
// 32-bit program without an execution level in its manifest, run without elevation, to a folder
// under Program Files or Windows into a copy kept for that user under
// %LOCALAPPDATA%\VirtualStore\ + the folder's path without its drive, and serves its reads from
// that copy while it exists. The business application runs so, so the copies are what it reads.
// Implemented by platform/win32/virtual_store_win32.cpp; the POSIX back end has no virtual store
// (platform/posix/virtual_store_posix.cpp gives none). Tests use their own fakes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace morvale {

// A folder that may hold copies of the files of a real folder.
struct CopyFolder {
  // Full path in Windows form, without a trailing backslash. It need not exist.
  std::u16string path;
  // True for the running process's own copy while the process is virtualised: Windows redirects
  // its access to the real path by itself, so a file found only here is written through the real
  // folder. False for a copy the process must write by its own path (it is not virtualised).
  bool through_real_folder = false;
};

class VirtualStore {
 public:
  virtual ~VirtualStore() = default;
  // The copy folders of the real folder `folder` (a full path without a trailing backslash), in the
  // order their files are to be changed, after the real ones. Not virtualised: the copy of every
  // user profile on the machine whose profile folder can be listed. Virtualised: the process's own
  // copy alone. None for a folder that is not on a local drive named by a letter (a UNC path, a
  // network drive), which Windows does not virtualise. Never raises: what cannot be asked gives
  // no copy.
  virtual std::vector<CopyFolder> CopiesOf(const std::u16string& folder) = 0;
};

// The virtual store of the platform the program is built for.
std::unique_ptr<VirtualStore> CreateVirtualStore();

}  // namespace morvale
