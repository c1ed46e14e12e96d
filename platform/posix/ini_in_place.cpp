#include "platform/posix/ini_in_place.h"

#include <algorithm>

namespace morvale::posix {

namespace {

// The length of the bytes `a` and `b` begin with alike.
size_t CommonPrefix(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

// Writes `bytes` over the file from `first` on, cuts it to their length and flushes it.
bool Overwrite(IniFileOps& ops, int fd, size_t first, std::string_view bytes) {
  return ops.WriteAt(fd, static_cast<off_t>(first), bytes.substr(first)) &&
         ops.Truncate(fd, static_cast<off_t>(bytes.size())) && ops.SyncData(fd);
}

}  // namespace

WriteOutcome WriteInPlace(IniFileOps& ops, const Place& target, std::string_view old_bytes,
                          std::string_view bytes, const struct stat& status) {
  const int fd = ops.OpenExisting(target, status);
  if (fd < 0) return WriteOutcome::kFailed;
  const size_t first = CommonPrefix(old_bytes, bytes);
  // A full disk shows here, before any byte of the file has changed.
  bool ok = bytes.size() <= old_bytes.size() ||
            ops.Allocate(fd, static_cast<off_t>(old_bytes.size()),
                         static_cast<off_t>(bytes.size() - old_bytes.size()));
  ok = ok && Overwrite(ops, fd, first, bytes);
  if (ok) {
    ops.Close(fd);  // the bytes are flushed: a failing close loses nothing
    return WriteOutcome::kWritten;
  }
  const bool put_back = Overwrite(ops, fd, first, old_bytes);
  ops.Close(fd);
  return put_back ? WriteOutcome::kFailed : WriteOutcome::kRollbackFailed;
}

}  // namespace morvale::posix
