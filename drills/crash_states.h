// The crash-state model of the drill: from the recorded system calls of a run it builds every state
// a crash after any call may leave on disk, under this model of a POSIX file system:
//  - data written to a file and not yet flushed (fsync, fdatasync) may be lost or kept in part, a
//    4 KiB page at a time, and its length may be the old or the new one;
//  - a folder's entries (a new file, a rename, a link, a removal) last only once the folder was
//    flushed; those not yet flushed reach the disk in order, so any first few of them may have;
//  - so a rename may reach the disk before the renamed file's data, unless that file was flushed.
// Each engine write is the stretch between its taking of the folder's lock and its release. Every
// state is checked: during a write the file is the old one or the new one byte for byte (on the
// in-place path a torn mix is allowed, and counted); after the write returned, the new one; every
// version is readable by the engine; nothing but the engine's temporary files is added beside it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drills/strace_events.h"

namespace morvale::drills {

struct CrashFigures {
  size_t writes = 0;                    // engine writes found in the recording
  size_t in_place_writes = 0;           // of them, written in place
  size_t points = 0;                    // crash points: one after each call from the first write on
  size_t states = 0;                    // states built and checked
  size_t damaged = 0;                   // states that break the rules above
  size_t torn = 0;                      // in-place states neither old nor new (allowed there)
  std::vector<std::string> damage;      // the first few damaged states, described
  std::vector<std::string> torn_kinds;  // each kind of torn state: length and which pages are new
};

// `readable` says whether the engine reads a file of these bytes as a whole system file.
CrashFigures CheckCrashStates(const Recording& recording,
                              const std::function<bool(std::string_view bytes)>& readable);

}  // namespace morvale::drills
