// RecordingFileSystem: a file-system object that records every call with its argument, answers from
// tables (or forwards to a real object it wraps) and can be told to fail a given call. Its record
// is shared, so a test still reads it after the code under test has released the object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "runtime/runtime_error.h"

namespace morvale::testing {

struct FileSystemRecord {
  // The answers when no real object is wrapped. CreateFolder adds to `folders`.
  std::set<std::u16string> folders;
  std::set<std::u16string> files;
  // GetDriveName gives the first of these that the path begins with, or empty.
  std::vector<std::u16string> drives;
  // FileSize's answers (0 for a file not named here) when no real object is wrapped.
  std::map<std::u16string, uint64_t> sizes;
  // FreeSpace's answer for every folder when set, also when a real object is wrapped (a full disk
  // without filling one); otherwise the real object's, or no limit.
  std::optional<uint64_t> free_space;
  // ShortPath's answers for the paths named here (empty: none), also when a real object is
  // wrapped; otherwise the real object's, or none.
  std::map<std::u16string, std::u16string> short_paths;

  // A call, written as the record writes it ("CreateFolder(C:\a\)"), raises its error instead of
  // being answered.
  std::map<std::string, RuntimeError> failures;

  // Every call in order, as "FolderExists(C:\a\)" in UTF-8.
  std::vector<std::string> calls;
  int made = 0;
  int released = 0;

  // The calls of one operation ("FolderExists", "CreateFolder", ...), in order.
  std::vector<std::string> CallsOf(const std::string& operation) const;
};

class RecordingFileSystem : public FileSystem {
 public:
  // Without `inner`, calls are answered from the record's tables; with it, they are forwarded.
  RecordingFileSystem(std::shared_ptr<FileSystemRecord> record,
                      std::unique_ptr<FileSystem> inner = nullptr);
  ~RecordingFileSystem() override;

  bool FolderExists(const std::u16string& path) override;
  bool FileExists(const std::u16string& path) override;
  std::u16string FindSubFolder(const std::u16string& parent, const std::u16string& name) override;
  uint64_t FileSize(const std::u16string& path) override;
  uint64_t FreeSpace(const std::u16string& folder) override;
  std::unique_ptr<Folder> GetFolder(const std::u16string& path) override;
  std::u16string GetDriveName(const std::u16string& path) override;
  void CreateFolder(const std::u16string& path) override;
  std::u16string ShortPath(const std::u16string& path) override;
  // Not a call of the record: the path unchanged (Windows form) without a real object.
  std::u16string ShownPath(const std::u16string& path) override;

  // A factory for PlatformServices::make_file_system: each object it makes shares `record`, and
  // wraps the platform's real object when `wrap_real` is true.
  static std::function<std::unique_ptr<FileSystem>()> Factory(
      std::shared_ptr<FileSystemRecord> record, bool wrap_real = false);

 private:
  // Records the call and raises its failure when one is set.
  void Enter(const char* operation, const std::u16string& path);

  std::shared_ptr<FileSystemRecord> record_;
  std::unique_ptr<FileSystem> inner_;
};

}  // namespace morvale::testing
