// IsSystemFileName: the system-file pattern tested without a regular-expression engine. It gives
// the answers that RegExp gives for kSystemFilePattern with IgnoreCase, at a small fraction of its
// cost, for a system folder of many files.
#pragma once

#include <string_view>

namespace morvale {

// True when `name` ends in "sysdat", zero to two ASCII digits and ".ini", each letter compared
// through its simple uppercase mapping as RegExp's IgnoreCase compares it (so "ſ" counts as "s" and
// "ı" as "i"). What stands before "sysdat" does not matter: the pattern is searched, not matched
// whole, and anchored only at the end.
bool IsSystemFileName(std::u16string_view name);

}  // namespace morvale
