// Windows-form paths to POSIX file names: the path is UTF-16 text by now, so each backslash is a
// separator, never the second byte of a double-byte character; the result is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace morvale {

// "\home\me\system\sysdat.ini" -> "/home/me/system/sysdat.ini". A relative path stays relative.
std::string ToNativePath(std::u16string_view windows_path);
// The reverse: each "/" becomes "\".
std::u16string FromNativePath(std::string_view native_path);
// The Windows-form path as the Linux user writes it, for a message: each "\" becomes "/".
std::u16string ShownNativePath(std::u16string_view windows_path);

}  // namespace morvale
