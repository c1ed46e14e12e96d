// The file-system object on POSIX, over std::filesystem. Windows-form paths are mapped to native
// ones here and nowhere else.
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/posix/path_mapping.h"
#include "platform/posix/posix_error.h"
#include "platform/utf.h"

namespace morvale {

namespace {

namespace fs = std::filesystem;

class PosixFolder : public Folder {
 public:
  PosixFolder(fs::path native, std::u16string path) : native_(std::move(native)), path_(std::move(path)) {}

  // Lists every non-folder entry. A name holding a backslash, or one that is not valid UTF-8, is left
  // out: no Windows file can be named so, and mapping it back would name a different file.
  std::vector<File> Files() override {
    std::vector<File> files;
    std::error_code ec;
    fs::directory_iterator it(native_, ec);
    if (ec) throw PosixError(ec.value(), path_);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) throw PosixError(ec.value(), path_);
      const std::string name = it->path().filename().string();
      if (name.find('\\') != std::string::npos) continue;
      const std::u16string wide = FromUtf8(name);
      if (ToUtf8(wide) != name) continue;
      std::error_code type_ec;
      if (it->is_directory(type_ec)) continue;
      files.emplace_back(wide);
    }
    if (ec) throw PosixError(ec.value(), path_);
    return files;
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

  std::unique_ptr<Folder> GetFolder(const std::u16string& path) override {
    const fs::path native = ToNativePath(path);
    std::error_code ec;
    if (path.empty() || !fs::is_directory(native, ec)) throw PosixError(ENOENT, path);
    return std::make_unique<PosixFolder>(native, path);
  }

  // POSIX paths have no drive; a UNC-form path gives its server and share.
  std::u16string GetDriveName(const std::u16string& path) override {
    if (path.size() < 2 || path[0] != u'\\' || path[1] != u'\\') return {};
    const size_t server_end = path.find(u'\\', 2);
    if (server_end == std::u16string::npos || server_end == 2) return {};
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
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace morvale
