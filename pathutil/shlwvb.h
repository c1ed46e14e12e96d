// cShlwVB: path-name and display-format helpers over Windows path names (the backslash is the only
// separator), and mShlwVB, which lends AddBackslash to code that holds no cShlwVB.
#pragma once

#include <string>

#include "platform/platform_services.h"

namespace morvale {

class cShlwVB {
 public:
  // Platform services are used only by the functions that touch the file system or show a box.
  explicit cShlwVB(const PlatformServices& services = ProcessPlatform()) : services_(services) {}

  // `strPathName` with one backslash appended unless it already ends in one.
  std::u16string VBAddBackslash(std::u16string strPathName);
  // `strPathName` without its last character when that is a backslash; otherwise unchanged.
  std::u16string VBRemoveBackslash(std::u16string strPathName);

 private:
  const PlatformServices& services_;
};

namespace mShlwVB {
// What cShlwVB::VBAddBackslash gives, through an instance made and released for this call.
std::u16string AddBackslash(std::u16string strPathName);
}  // namespace mShlwVB

}  // namespace morvale
