// The file-system object: folder and file tests, the listing of one folder's files, drive names and
// folder creation. Paths are in the Windows form (backslash separators) up to this seam; each back
// end maps them to its own form. Failures raise RuntimeError with a fitting number and description.
// Implemented by platform/posix/file_system_posix.cpp and platform/win32/file_system_win32.cpp;
// tests use their own fakes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvale {

// One file of a folder listing.
class File {
 public:
  explicit File(std::u16string name) : name_(std::move(name)) {}
  // The bare file name with its extension, no folder.
  const std::u16string& Name() const { return name_; }

 private:
  std::u16string name_;
};

class Folder {
 public:
  virtual ~Folder() = default;
  // The files directly in the folder (no sub-folders), in the order the platform lists them: on
  // Windows the file system's own, on Linux the order in which Windows lists an NTFS folder (names
  // upper-cased unit by unit, then by code unit). A failure of the listing raises RuntimeError.
  virtual std::vector<File> Files() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True exactly when a folder exists at `path` (with or without a trailing backslash).
  virtual bool FolderExists(const std::u16string& path) = 0;
  // True exactly when a file (not a folder) exists at `path`.
  virtual bool FileExists(const std::u16string& path) = 0;
  // The full path of the folder directly in `parent` (a folder path ending in a backslash) whose
  // name equals `name` without regard to case, as Windows finds a folder: the one named exactly so
  // where there are several, else the first in the listing's order. Empty when there is none (a
  // missing or unlistable `parent` included).
  virtual std::u16string FindSubFolder(const std::u16string& parent,
                                       const std::u16string& name) = 0;
  // The size in bytes of the file at `path`; a failure (no file there, a denied access) raises.
  virtual uint64_t FileSize(const std::u16string& path) = 0;
  // The bytes that this process may still write on the volume holding the folder `folder`; a
  // missing folder raises 76.
  virtual uint64_t FreeSpace(const std::u16string& folder) = 0;
  // The folder at `path`; a missing folder raises RuntimeError 76.
  virtual std::unique_ptr<Folder> GetFolder(const std::u16string& path) = 0;
  // The drive part without a trailing separator: "C:", "\\srv\share", or empty when there is none.
  virtual std::u16string GetDriveName(const std::u16string& path) = 0;
  // Creates the one folder `path` whose parent exists. An existing file or folder there raises 58,
  // a missing parent 76, a denied access 70.
  virtual void CreateFolder(const std::u16string& path) = 0;
  // The short form of the existing file or folder `path` (its 8.3 names, the path Windows'
  // GetShortPathNameW gives), which names the same file or folder; empty where the system keeps
  // none (Linux) or cannot say (a missing path). Where a part has no short name the long one
  // stays in the result.
  virtual std::u16string ShortPath(const std::u16string& path) = 0;
  // `path` as this platform's user writes it, for a message: unchanged on Windows, with slashes
  // for separators on Linux.
  virtual std::u16string ShownPath(const std::u16string& path) = 0;
};

// The real file-system object of the platform the program is built for.
std::unique_ptr<FileSystem> CreateFileSystem();

}  // namespace morvale
