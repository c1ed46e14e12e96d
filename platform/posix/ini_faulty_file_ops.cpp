#include "platform/posix/ini_faulty_file_ops.h"

namespace morvale::posix {

const char* StepName(Step step) {
  switch (step) {
    case Step::kResolveLinks:
      return "resolve links";
    case Step::kLock:
      return "writers' lock";
    case Step::kReadOld:
      return "read of the old file";
    case Step::kReadAttributes:
      return "read of the attributes";
    case Step::kFileLock:
      return "test of the file's locks";
    case Step::kCreateTemporary:
      return "open of the temporary file";
    case Step::kWrite:
      return "write";
    case Step::kChangeOwner:
      return "owner and group";
    case Step::kCopyAttributes:
      return "attribute copy";
    case Step::kCopyPermissions:
      return "permission copy";
    case Step::kSync:
      return "flush";
    case Step::kClose:
      return "close";
    case Step::kCheckName:
      return "check of the name";
    case Step::kRename:
      return "rename";
    case Step::kSyncFolder:
      return "folder flush";
    case Step::kRemove:
      return "remove";
    case Step::kOpenExisting:
      return "open in place";
    case Step::kAllocate:
      return "room for growth";
    case Step::kWriteAt:
      return "write in place";
    case Step::kTruncate:
      return "cut to length";
    case Step::kSyncData:
      return "data flush";
  }
  return "?";
}

bool FaultyFileOps::Fails(Step step, std::string_view path) {
  const size_t index = calls_.size();
  calls_.push_back({step, std::string(path)});
  int error = 0;
  if (const auto it = failing_.find(index); it != failing_.end()) {
    error = it->second;
  } else if (const auto first = failing_first_.find(step); first != failing_first_.end()) {
    error = first->second;
    failing_first_.erase(first);
  } else {
    return false;
  }
  ++failures_;
  errno = error;
  return true;
}

ReadResult FaultyFileOps::ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                             struct stat* status, Attributes* attributes) {
  if (Fails(Step::kReadOld, path)) return ReadResult::kRefused;
  const ReadResult result = real_.ReadWholeFileBytes(path, bytes, status, attributes);
  // The attributes are read from the same descriptor as the bytes: a failing read of them is a
  // list that could not be read.
  if (result == ReadResult::kOk && attributes != nullptr && Fails(Step::kReadAttributes, path)) {
    *attributes = {};
    attributes->listed = false;
  }
  return result;
}

bool FaultyFileOps::Locate(const std::string& path, Place* place) {
  return !Fails(Step::kResolveLinks, path) && real_.Locate(path, place);
}

ReadResult FaultyFileOps::ReadPlaced(const Place& place, FileBytes* bytes, struct stat* status,
                                     Attributes* attributes) {
  if (Fails(Step::kReadOld, place.path)) return ReadResult::kRefused;
  const ReadResult result = real_.ReadPlaced(place, bytes, status, attributes);
  if (result == ReadResult::kOk && attributes != nullptr &&
      Fails(Step::kReadAttributes, place.path)) {
    *attributes = {};
    attributes->listed = false;
  }
  return result;
}

bool FaultyFileOps::LockFolder(const Place& place, std::chrono::milliseconds wait) {
  if (Fails(Step::kLock, FolderOf(place.path))) return false;
  return real_.LockFolder(place, wait);
}

bool FaultyFileOps::WaitUnlocked(const Place& place, const struct stat& expected,
                                 std::chrono::milliseconds wait) {
  return !Fails(Step::kFileLock, place.path) && real_.WaitUnlocked(place, expected, wait);
}

int FaultyFileOps::CreateTemporary(const Place& place, mode_t mode, std::string* name) {
  if (Fails(Step::kCreateTemporary, FolderOf(place.path))) return -1;
  return real_.CreateTemporary(place, mode, name);
}

bool FaultyFileOps::Write(int fd, std::string_view bytes) {
  if (!Fails(Step::kWrite)) return real_.Write(fd, bytes);
  const int error = errno;
  real_.Write(fd, bytes.substr(0, bytes.size() / 2));
  errno = error;
  return false;
}

bool FaultyFileOps::ChangeOwner(int fd, uid_t uid, gid_t gid) {
  return !Fails(Step::kChangeOwner) && real_.ChangeOwner(fd, uid, gid);
}

bool FaultyFileOps::CopyAttributes(int fd, const Attributes& attributes) {
  return !Fails(Step::kCopyAttributes) && real_.CopyAttributes(fd, attributes);
}

bool FaultyFileOps::CopyPermissions(int fd, mode_t mode) {
  return !Fails(Step::kCopyPermissions) && real_.CopyPermissions(fd, mode);
}

bool FaultyFileOps::Sync(int fd) { return !Fails(Step::kSync) && real_.Sync(fd); }

bool FaultyFileOps::Close(int fd) {
  const bool fails = Fails(Step::kClose);
  const int error = errno;
  const bool closed = real_.Close(fd);
  if (fails) errno = error;
  return !fails && closed;
}

bool FaultyFileOps::StillNames(const Place& place, const struct stat* expected) {
  return !Fails(Step::kCheckName, place.path) && real_.StillNames(place, expected);
}

bool FaultyFileOps::Rename(const Place& place, const std::string& from) {
  return !Fails(Step::kRename, place.path) && real_.Rename(place, from);
}

bool FaultyFileOps::SyncFolder(const Place& place) {
  return !Fails(Step::kSyncFolder, FolderOf(place.path)) && real_.SyncFolder(place);
}

bool FaultyFileOps::Remove(const Place& place, const std::string& name) {
  const std::string path = FolderOf(place.path) + "/" + name;
  return !Fails(Step::kRemove, path) && real_.Remove(place, name);
}

int FaultyFileOps::OpenExisting(const Place& place, const struct stat& expected) {
  if (Fails(Step::kOpenExisting, place.path)) return -1;
  return real_.OpenExisting(place, expected);
}

bool FaultyFileOps::Allocate(int fd, off_t offset, off_t length) {
  if (!Fails(Step::kAllocate)) return real_.Allocate(fd, offset, length);
  const int error = errno;
  if (length > 1) real_.Allocate(fd, offset, length / 2);
  errno = error;
  return false;
}

bool FaultyFileOps::WriteAt(int fd, off_t offset, std::string_view bytes) {
  if (!Fails(Step::kWriteAt)) return real_.WriteAt(fd, offset, bytes);
  const int error = errno;
  real_.WriteAt(fd, offset, bytes.substr(0, bytes.size() / 2));
  errno = error;
  return false;
}

bool FaultyFileOps::Truncate(int fd, off_t length) {
  return !Fails(Step::kTruncate) && real_.Truncate(fd, length);
}

bool FaultyFileOps::SyncData(int fd) { return !Fails(Step::kSyncData) && real_.SyncData(fd); }

}  // namespace morvale::posix
