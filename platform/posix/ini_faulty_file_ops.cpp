#include "platform/posix/ini_faulty_file_ops.h"

namespace morvale::ini {

const char* StepName(Step step) {
  switch (step) {
    case Step::kResolveLinks:
      return "resolve links";
    case Step::kReadOld:
      return "read of the old file";
    case Step::kCreateTemporary:
      return "open of the temporary file";
    case Step::kWrite:
      return "write";
    case Step::kCopyPermissions:
      return "permission copy";
    case Step::kSync:
      return "flush";
    case Step::kClose:
      return "close";
    case Step::kRename:
      return "rename";
    case Step::kSyncFolder:
      return "folder flush";
    case Step::kRemove:
      return "remove";
  }
  return "?";
}

bool FaultyFileOps::Fails(Step step, std::string_view path) {
  const size_t index = calls_.size();
  calls_.push_back({step, std::string(path)});
  if (failing_.count(index) == 0 && failing_first_.erase(step) == 0) return false;
  ++failures_;
  return true;
}

ReadResult FaultyFileOps::ReadWholeFileBytes(const std::string& path, FileBytes* bytes,
                                             struct stat* status) {
  if (Fails(Step::kReadOld, path)) return ReadResult::kRefused;
  return real_.ReadWholeFileBytes(path, bytes, status);
}

bool FaultyFileOps::ResolveLinks(const std::string& path, std::string* target) {
  return !Fails(Step::kResolveLinks, path) && real_.ResolveLinks(path, target);
}

int FaultyFileOps::CreateTemporary(const std::string& folder, const std::string& base,
                                   std::string* path) {
  if (Fails(Step::kCreateTemporary, folder)) return -1;
  return real_.CreateTemporary(folder, base, path);
}

bool FaultyFileOps::Write(int fd, std::string_view bytes) {
  if (!Fails(Step::kWrite)) return real_.Write(fd, bytes);
  real_.Write(fd, bytes.substr(0, bytes.size() / 2));
  return false;
}

bool FaultyFileOps::CopyPermissions(int fd, mode_t mode, uid_t uid, gid_t gid) {
  return !Fails(Step::kCopyPermissions) && real_.CopyPermissions(fd, mode, uid, gid);
}

bool FaultyFileOps::Sync(int fd) { return !Fails(Step::kSync) && real_.Sync(fd); }

bool FaultyFileOps::Close(int fd) {
  const bool fails = Fails(Step::kClose);
  const bool closed = real_.Close(fd);
  return !fails && closed;
}

bool FaultyFileOps::Rename(const std::string& from, const std::string& to) {
  return !Fails(Step::kRename, to) && real_.Rename(from, to);
}

bool FaultyFileOps::SyncFolder(const std::string& folder) {
  return !Fails(Step::kSyncFolder, folder) && real_.SyncFolder(folder);
}

bool FaultyFileOps::Remove(const std::string& path) {
  return !Fails(Step::kRemove, path) && real_.Remove(path);
}

}  // namespace morvale::ini
