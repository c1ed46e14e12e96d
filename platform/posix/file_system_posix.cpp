// The file-system object on POSIX, over std::filesystem; a folder is listed with readdir, whose
// entry types spare a look-up per file, and sorted as Windows lists an NTFS folder. Every
// Windows-form path it takes is mapped to a native one by path_mapping.h (the INI engine maps its
// code page 932 file names the same way, after decoding them).
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "platform/posix/ntfs_order.h"
#include "platform/posix/path_mapping.h"
#include "platform/posix/posix_error.h"
#include "runtime/text_compare.h"
#include "runtime/utf.h"

namespace morvale {

namespace {

namespace fs = std::filesystem;

// True for a folder, or a symbolic link to one, as a listing must leave them out. readdir's type
// says so for most entries; a link or an entry of unknown type is looked up (a dangling link is no
// folder).
bool IsFolder(int dir_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return fstatat(dir_fd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// The name as UTF-16 in *wide, or false when no Windows file can bear it: it holds a backslash,
// or it is not valid UTF-8 (its UTF-16 form would map back to another name). A plain ASCII name,
// the common case, is checked and widened in one pass.
bool WindowsName(std::string_view name, std::u16string* wide) {
  wide->resize(name.size());
  unsigned char bits = 0;
  bool backslash = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    bits |= c;
    backslash |= c == '\\';
    (*wide)[i] = static_cast<char16_t>(c);
  }
  if (backslash) return false;
  if (bits < 0x80) return true;
  *wide = FromUtf8(name);
  return ToUtf8(*wide) == name;
}

class PosixFolder : public Folder {
 public:
  PosixFolder(fs::path native, std::u16string path)
      : native_(std::move(native)), path_(std::move(path)) {}

  // Lists every entry that is not a folder, in the order Windows lists an NTFS folder (readdir's
  // order, hash order on ext4, would make the order of a run's writes look random). A name holding
  // a backslash, or one that is not valid UTF-8, is left out: no Windows file can be named so, and
  // mapping it back would name a different file.
  std::vector<File> Files() override {
    DIR* const dir = opendir(native_.c_str());
    if (dir == nullptr) throw PosixError(errno, path_);
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, closedir);
    NtfsListing listing;
    std::u16string wide;  // reused: its room outlives each name
    for (;;) {
      errno = 0;
      const dirent* const entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) throw PosixError(errno, path_);
        return listing.Files();
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || IsFolder(dirfd(dir), *entry)) continue;
      if (!WindowsName(name, &wide)) continue;
      listing.Add(wide);
    }
  }

 private:
  fs::path native_;
  std::u16string path_;
};

class PosixFileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(ToNativePath(path), ec);
  }

  bool FileExists(const std::u16string& path) override {
    if (path.empty()) return false;
    std::error_code ec;
    const auto status = fs::status(ToNativePath(path), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
  }

  // The exact name first; otherwise the sub-folders of `parent` are read and the match that an
  // NTFS listing gives first is taken, as Windows (and wine over a Linux folder) finds `System` or
  // `SYSTEM` for `system`.
  std::u16string FindSubFolder(const std::u16string& parent, const std::u16string& name) override {
    if (FolderExists(parent + name)) return parent + name;
    DIR* const dir = opendir(ToNativePath(parent).c_str());
    if (dir == nullptr) return {};
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, closedir);
    std::u16string best;
    std::u16string wide;
    while (const dirent* const entry = readdir(dir)) {
      const std::string_view entry_name = entry->d_name;
      if (entry_name == "." || entry_name == ".." || !IsFolder(dirfd(dir), *entry)) continue;
      if (!WindowsName(entry_name, &wide) || !TextEqual(wide, name, CompareMode::kText)) continue;
      if (best.empty() || ListsBefore(wide, best)) best = wide;
    }
    return best.empty() ? best : parent + best;
  }

  uint64_t FileSize(const std::u16string& path) override {
    struct stat status;
    if (path.empty()) throw PosixError(ENOENT, path);
    if (stat(ToNativePath(path).c_str(), &status) != 0) throw PosixError(errno, path);
    if (S_ISDIR(status.st_mode)) throw PosixError(EISDIR, path);
    return static_cast<uint64_t>(status.st_size);
  }

  // The blocks available to this writer (f_bavail), also for root: the blocks a file system keeps
  // back (an ext4 reserve) are not counted, since whether root may take them depends on the
  // reserve's owner and on capabilities a container may lack, and a write that ran out in them
  // would fail only once it had begun. A volume full for this writer then reports no room before
  // any byte changes, as GetDiskFreeSpaceExW reports the bytes free to the caller.
  uint64_t FreeSpace(const std::u16string& folder) override {
    struct statvfs volume;
    if (folder.empty()) throw PosixError(ENOENT, folder);
    if (statvfs(ToNativePath(folder).c_str(), &volume) != 0) throw PosixError(errno, folder);
    return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
  }

  std::unique_ptr<Folder> GetFolder(const std::u16string& path) override {
    const fs::path native = ToNativePath(path);
    std::error_code ec;
    if (path.empty() || !fs::is_directory(native, ec)) throw PosixError(ENOENT, path);
    return std::make_unique<PosixFolder>(native, path);
  }

  // POSIX paths have no drive; a UNC-form path gives its server and share (one without a share has
  // none, as on Windows).
  std::u16string GetDriveName(const std::u16string& path) override {
    if (path.size() < 2 || path[0] != u'\\' || path[1] != u'\\') return {};
    const size_t server_end = path.find(u'\\', 2);
    if (server_end == std::u16string::npos || server_end == 2 || server_end + 1 == path.size()) {
      return {};
    }
    const size_t share_end = path.find(u'\\', server_end + 1);
    if (share_end == server_end + 1) return {};
    return path.substr(0, share_end);
  }

  void CreateFolder(const std::u16string& path) override {
    const std::string native = ToNativePath(path);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(native, ec))) throw PosixError(EEXIST, path);
    if (!fs::create_directory(native, ec) || ec) throw PosixError(ec ? ec.value() : EEXIST, path);
  }

  // Linux file systems keep no short names.
  std::u16string ShortPath(const std::u16string&) override { return {}; }

  std::u16string ShownPath(const std::u16string& path) override { return ShownNativePath(path); }
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace morvale
