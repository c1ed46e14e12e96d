// The system calls of a strace recording (strace -f -xx -s 65536) that change files or their
// folders, as events the crash-state model replays. Only successful calls are kept; a call whose
// string strace cut short makes the whole recording unusable (Parse says so).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::drills {

enum class Sys {
  kOpen,       // path, fd (the result), create, truncate, directory
  kWrite,      // fd, data: at the descriptor's offset
  kPwrite,     // fd, data, offset
  kTruncate,   // fd, length
  kAllocate,   // fd, offset, length, keep_size
  kFsync,      // fd
  kFdatasync,  // fd
  kRename,     // path -> path2
  kLink,       // path -> path2
  kUnlink,     // path
  kClose,      // fd
  kLock,       // fd: flock with LOCK_EX
};

struct SysEvent {
  Sys sys;
  int fd = -1;
  std::string path, path2;
  std::string data;
  int64_t offset = 0, length = 0;
  bool create = false, truncate = false, directory = false, writable = false;
  bool keep_size = false;  // kAllocate with FALLOC_FL_KEEP_SIZE: the length stays
  size_t line = 0;         // in the recording, from 1
};

struct Recording {
  std::vector<SysEvent> events;
  std::string root;   // from the subject's "@root FOLDER" line on stderr
  std::string error;  // why the recording cannot be used ("" when it can)
};

Recording ParseRecording(std::string_view text);

}  // namespace morvale::drills
