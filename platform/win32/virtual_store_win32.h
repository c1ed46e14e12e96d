// The Windows virtual store, built from what it asks the system, so that tests can answer in the
// system's place (a virtualised token, a profiles folder of their own), which wine, having no file
// virtualization, cannot show. The program uses CreateVirtualStore (platform/virtual_store.h),
// which asks the system itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/virtual_store.h"

namespace morvale {

struct VirtualStoreQueries {
  // Whether Windows virtualises this process's file access (its token's
  // TokenVirtualizationEnabled); a query that fails counts as not virtualised.
  std::function<bool()> virtualised;
  // The folder holding every user's profile folder (GetProfilesDirectoryW), empty when unknown.
  std::function<std::u16string()> profiles_folder;
  // This user's local application-data folder (CSIDL_LOCAL_APPDATA), empty when unknown.
  std::function<std::u16string()> local_app_data;
  // True when the root "X:\" is a network drive (GetDriveTypeW: DRIVE_REMOTE).
  std::function<bool(const std::u16string& root)> network_drive;
};

// The answers of the running system.
VirtualStoreQueries SystemVirtualStoreQueries();

std::unique_ptr<VirtualStore> CreateVirtualStore(VirtualStoreQueries queries);

}  // namespace morvale
