// An account id for the tests that drop to another user: a number no account and no group of this
// machine has, so that no account is ever made for a test. POSIX only. Test-only.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>

namespace morvale::testing {

// The first id from `from` on that no account and no group has.
inline uid_t UnusedId(uid_t from) {
  for (uid_t id = from;; ++id) {
    if (getpwuid(id) == nullptr && getgrgid(id) == nullptr) return id;
  }
}

}  // namespace morvale::testing
