// The file-system object on Windows, over the wide-character file functions of kernel32. Paths are
// taken as they stand: Windows reads the program's backslash form natively.
#include <windows.h>

#include <cstdint>

#include "platform/file_system.h"
#include "platform/win32/win32_error.h"

namespace morvale {

namespace {

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The attributes of what is at `path`, or INVALID_FILE_ATTRIBUTES when nothing is.
DWORD AttributesOf(const std::u16string& path) {
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(Wide(path));
}

class Win32Folder : public Folder {
 public:
  explicit Win32Folder(std::u16string path) : path_(std::move(path)) {}

  // Every entry that is not a folder, in the order FindNextFileW yields them. A folder with no
  // entries at all (a drive root can be one) gives an empty list; any other failure raises.
  std::vector<File> Files() override {
    std::u16string pattern = path_;
    if (!IsSeparator(pattern.back())) pattern += u'\\';
    pattern += u'*';

    std::vector<File> files;
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileExW(Wide(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return files;
      throw WindowsError(error, path_);
    }
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        files.emplace_back(std::u16string(reinterpret_cast<const char16_t*>(data.cFileName)));
      }
    } while (FindNextFileW(find, &data));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) throw WindowsError(error, path_);
    return files;
  }

 private:
  std::u16string path_;
};

class Win32FileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool FileExists(const std::u16string& path) override {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  // Windows finds a folder's name without regard to case by itself.
  std::u16string FindSubFolder(const std::u16string& parent, const std::u16string& name) override {
    return FolderExists(parent + name) ? parent + name : std::u16string();
  }

  uint64_t FileSize(const std::u16string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty()) throw WindowsError(ERROR_FILE_NOT_FOUND, path);
    if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) {
      throw WindowsError(GetLastError(), path);
    }
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  // GetDiskFreeSpaceExW's bytes free to the caller: its quota on the volume, if it has one, counts.
  uint64_t FreeSpace(const std::u16string& folder) override {
    if (folder.empty()) throw WindowsError(ERROR_PATH_NOT_FOUND, folder);
    std::u16string with_separator = folder;
    if (!IsSeparator(with_separator.back())) with_separator += u'\\';
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(Wide(with_separator), &available, nullptr, nullptr)) {
      throw WindowsError(GetLastError(), folder);
    }
    return available.QuadPart;
  }

  std::unique_ptr<Folder> GetFolder(const std::u16string& path) override {
    if (!FolderExists(path)) throw WindowsError(ERROR_PATH_NOT_FOUND, path);
    return std::make_unique<Win32Folder>(path);
  }

  // The drive part as Windows names it: a letter and colon ("C:" of "C:\x", "d:" of "d:x"), or the
  // two separators, server and share of a UNC path ("\\srv\share" of "\\srv\share\x"). A UNC path
  // without a share, and any other path, has no drive.
  std::u16string GetDriveName(const std::u16string& path) override {
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
      return path.substr(0, 2);
    }
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return {};
    size_t server_end = 2;
    while (server_end < path.size() && !IsSeparator(path[server_end])) ++server_end;
    if (server_end == 2 || server_end + 1 >= path.size()) return {};
    size_t share_end = server_end + 1;
    while (share_end < path.size() && !IsSeparator(path[share_end])) ++share_end;
    if (share_end == server_end + 1) return {};
    return path.substr(0, share_end);
  }

  // CreateDirectoryW fails with ERROR_ALREADY_EXISTS for a file or folder in the way (58),
  // ERROR_PATH_NOT_FOUND for a missing parent (76), ERROR_ACCESS_DENIED for a denied access (70).
  void CreateFolder(const std::u16string& path) override {
    if (path.empty()) throw WindowsError(ERROR_PATH_NOT_FOUND, path);
    if (!CreateDirectoryW(Wide(path), nullptr)) throw WindowsError(GetLastError(), path);
  }

  // GetShortPathNameW, asked for the length first (the path may be longer than MAX_PATH). It
  // fails for a path that does not exist; a part without a short name (8.3 names not made on
  // that volume) comes back long.
  std::u16string ShortPath(const std::u16string& path) override {
    if (path.empty()) return {};
    const DWORD needed = GetShortPathNameW(Wide(path), nullptr, 0);
    if (needed == 0) return {};
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetShortPathNameW(Wide(path), buffer.data(), needed);
    if (length == 0 || length >= needed) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), length);
  }

  std::u16string ShownPath(const std::u16string& path) override { return path; }
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace morvale
