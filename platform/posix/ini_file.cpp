#include "platform/posix/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ini/utf16.h"
#include "platform/code_page.h"
#include "platform/posix/path_mapping.h"

namespace morvale::ini {

namespace {

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's umask, read without changing it.
mode_t CurrentUmask() {
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), f) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Windows behaviour ReadOnlyFileNotWritten: a file without any write permission bit is read-only,
// as the read-only attribute is on Windows, also for root (whom POSIX would let write it).
bool IsReadOnly(IniFileOps& ops, const std::string& path, const struct stat& status) {
  if ((status.st_mode & 0222) == 0) return true;
  return !ops.MayWrite(path);
}

struct Owner {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

// Writes `bytes` to a temporary file beside `target`, gives it `owner`, flushes it and renames it
// over `target`; then flushes the folder. Returns false with the temporary file removed when a step
// before the rename fails; *renamed tells whether the rename happened.
bool ReplaceFile(IniFileOps& ops, const std::string& target, std::string_view bytes,
                 const Owner& owner, bool* renamed) {
  *renamed = false;
  const std::string folder = FolderOf(target);
  std::string temp;
  const int fd = ops.CreateTemporary(folder, BaseOf(target), &temp);
  if (fd < 0) return false;
  bool ok = ops.Write(fd, bytes) && ops.CopyPermissions(fd, owner.mode, owner.uid, owner.gid) &&
            ops.Sync(fd);
  ok = ops.Close(fd) && ok;
  ok = ok && ops.Rename(temp, target);
  if (!ok) {
    ops.Remove(temp);
    return false;
  }
  *renamed = true;
  return ops.SyncFolder(folder);
}

// False when the edit's result surely differs from the file, so that comparing the two (a pass
// over the whole file) is spared: in code page 932 text, splices that each keep their length
// change the text exactly where one of them does, and LeavesTextAsItIs said one does. Splices of
// other lengths, or a UTF-16LE file's round trip, may still give the bytes the file holds.
bool MayUndoEachOther(const IniFile& file, const Edit& edit) {
  if (file.utf16) return true;
  for (const Splice& splice : edit) {
    if (splice.bytes.size() != splice.end - splice.begin) return true;
  }
  return false;
}

}  // namespace

std::string NativeFileName(const char* file_name) {
  if (file_name == nullptr) return {};
  // Code page 932 decodes ASCII bytes to themselves and UTF-8 encodes them as themselves: a name
  // of ASCII bytes only has its backslashes changed, without the round trip through UTF-16.
  std::string name(file_name);
  if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
    return ToNativePath(FromAnsi(name));
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

IniFile LoadIniFile(IniFileOps& ops, const std::string& path) {
  IniFile file;
  if (path.empty()) return file;
  file.state = ops.ReadWholeFileBytes(path, &file.bytes, &file.status);
  if (file.state != ReadResult::kOk) {
    file.bytes.SetSize(0);
    return file;
  }
  if (IsUtf16File(file.bytes.view())) {
    file.utf16 = true;
    file.ansi = Utf16FileToAnsi(file.bytes.view());
  }
  return file;
}

int32_t EditIniFile(IniFileOps& ops, const std::string& path,
                    const std::function<Edit(std::string_view text)>& make_edit) {
  if (path.empty()) return 0;
  std::string target;
  if (!ops.ResolveLinks(path, &target)) return 0;
  const IniFile file = LoadIniFile(ops, target);
  const bool exists = file.state == ReadResult::kOk;
  if (file.state == ReadResult::kRefused) return 0;
  if (exists && IsReadOnly(ops, target, file.status)) return 0;

  const Edit edit = make_edit(file.text());
  // Windows behaviour UnchangedFileNotTouched.
  if (LeavesTextAsItIs(file.text(), edit)) return 1;
  std::optional<std::string> bytes;
  if (file.utf16) {
    bytes = ApplyToUtf16File(file.bytes.view(), file.ansi, edit);
    if (!bytes) return 0;
  } else {
    bytes = Apply(file.text(), edit);
  }
  if (exists && MayUndoEachOther(file, edit) && *bytes == file.bytes.view()) return 1;

  const Owner owner = exists ? Owner{file.status.st_mode, file.status.st_uid, file.status.st_gid}
                             : Owner{static_cast<mode_t>(0666 & ~CurrentUmask()),
                                     static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
  bool renamed = false;
  if (ReplaceFile(ops, target, *bytes, owner, &renamed)) return 1;
  if (renamed) {
    // The new file is in place but its folder entry may not last: put the old state back, so that
    // a failed call leaves what was there before.
    bool put_back = false;
    if (exists) {
      ReplaceFile(ops, target, file.bytes.view(), owner, &put_back);
    } else if (ops.Remove(target)) {
      ops.SyncFolder(FolderOf(target));
    }
  }
  return 0;
}

}  // namespace morvale::ini
