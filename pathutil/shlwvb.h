// cShlwVB: path-name and display-format helpers over Windows path names (the backslash is the only
// separator), and mShlwVB, which lends AddBackslash to code that holds no cShlwVB.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform_services.h"
#include "runtime/currency.h"

namespace morvale {

// Every parameter is taken by value and every result is a new string. Functions built on others of
// the class call them on the same instance. None keeps anything in the instance between calls.
class cShlwVB {
 public:
  // Platform services are used only by the functions that touch the file system or show a box.
  explicit cShlwVB(const PlatformServices& services = ProcessPlatform()) : services_(services) {}

  // Trailing separator (shlwvb.cpp).

  // `strPathName` with one backslash appended unless it already ends in one.
  std::u16string VBAddBackslash(std::u16string strPathName);
  // `strPathName` without its last character when that is a backslash; otherwise unchanged.
  std::u16string VBRemoveBackslash(std::u16string strPathName);

  // Path-name decomposition and tests (shlwvb_path.cpp). The last backslash and the last dot are
  // the rightmost in the whole string, so a dot in a folder name counts when no later dot follows.

  // The text before the last backslash, with that backslash when `blnOption` is true. A name with
  // no backslash comes back whole.
  std::u16string VBFindPathName(std::u16string strFileName, bool blnOption);
  // The last component up to its last dot: no folder, no extension. A last component without a dot
  // comes back whole ("C:\dir\file" gives "file", "C:\dir\" gives empty).
  std::u16string VBFindFileName(std::u16string strFileName);
  // The text from the last dot on, with the dot when `blnOption` is true. A name with no dot comes
  // back whole; a last dot in a folder name gives a text that runs across the backslashes after it.
  std::u16string VBFindExtension(std::u16string strFileName, bool blnOption);
  // The text before the last dot. A name with no dot comes back unchanged.
  std::u16string VBRemoveExtension(std::u16string strFileName);
  // VBRemoveExtension of `strFileName`, then one dot and `strExt` (the new extension, no dot).
  std::u16string VBRenameExtension(std::u16string strFileName, std::u16string strExt);
  // The text after the last backslash (empty when the name ends in one); a name with none comes
  // back whole.
  std::u16string VBStripPath(std::u16string strPathName);
  // The last component, ignoring one trailing backslash: "C:\dir\" gives "dir", "C:\" gives "C:".
  std::u16string VBFindFolderName(std::u16string strPathName);
  // True exactly when `strPathName` begins with two backslashes.
  bool VBIsUNC(std::u16string strPathName);
  // True exactly when `strURL` contains "://"; the scheme is not examined.
  bool VBIsURL(std::u16string strURL);

  // Display formatting (shlwvb_format.cpp).

  // The size in the largest of TB, GB, MB and KB (powers of 1024) whose rounded quotient is above
  // zero, as "###,##0.##" and the unit ("1.5 KB", "1. KB"); otherwise the count in bytes as
  // "###,##0 ﾊﾞｲﾄ". A count below −33,554,944 raises RuntimeError 6: its KB quotient does not fit
  // in 16 bits.
  std::u16string VBFormatKBSize(Currency curByteSize);
  // The interval in seconds ("59秒", up to 60 s), minutes and seconds ("1分1秒", up to 60 min 59 s)
  // or hours and minutes ("1時間1分"); a zero second or minute part is left out. Raises nothing.
  std::u16string VBFromTimeInterval(int32_t lngMiliSecond);

  // Substring search (shlwvb_path.cpp).

  // `strFirst` from the first occurrence of `strSrch` to its end, or empty when there is none.
  // `blnOption` true compares exactly, false without regard to case. An empty `strSrch` matches at
  // the start of any non-empty `strFirst`.
  std::u16string VBStrStr(std::u16string strFirst, std::u16string strSrch, bool blnOption);

  // Directory-path creation (shlwvb_directory.cpp).

  // Walks `strPathName` from its drive, share or root down and creates each folder that is missing;
  // every component is a folder, the last one too. A relative path is walked from the current
  // folder. Returns true when the walk finished and every folder exists. On a failure of the
  // file-system object the walk stops (folders made so far stay), an error box (number CR LF
  // description, style 16, no caption) is shown and false is returned; only a failure to show that
  // box passes on.
  bool VBMakeSureDirectoryPathExists(std::u16string strPathName);

 private:
  const PlatformServices& services_;
};

namespace mShlwVB {
// What cShlwVB::VBAddBackslash gives, through an instance made and released for this call.
std::u16string AddBackslash(std::u16string strPathName);
}  // namespace mShlwVB

}  // namespace morvale
