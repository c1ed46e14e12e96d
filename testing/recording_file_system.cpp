#include "testing/recording_file_system.h"

#include "runtime/text_compare.h"
#include "runtime/utf.h"

namespace morvale::testing {

namespace {

// A folder of the record's tables: the files whose folder part is exactly the folder's path.
class RecordedFolder : public Folder {
 public:
  explicit RecordedFolder(std::vector<File> files) : files_(std::move(files)) {}
  std::vector<File> Files() override { return files_; }

 private:
  std::vector<File> files_;
};

std::u16string WithBackslash(std::u16string path) {
  if (path.empty() || path.back() != u'\\') path.push_back(u'\\');
  return path;
}

}  // namespace

std::vector<std::string> FileSystemRecord::CallsOf(const std::string& operation) const {
  std::vector<std::string> result;
  for (const auto& call : calls) {
    if (call.compare(0, operation.size() + 1, operation + "(") == 0) result.push_back(call);
  }
  return result;
}

RecordingFileSystem::RecordingFileSystem(std::shared_ptr<FileSystemRecord> record,
                                         std::unique_ptr<FileSystem> inner)
    : record_(std::move(record)), inner_(std::move(inner)) {
  ++record_->made;
}

RecordingFileSystem::~RecordingFileSystem() { ++record_->released; }

void RecordingFileSystem::Enter(const char* operation, const std::u16string& path) {
  const std::string call = std::string(operation) + "(" + ToUtf8(path) + ")";
  record_->calls.push_back(call);
  const auto failure = record_->failures.find(call);
  if (failure != record_->failures.end()) throw failure->second;
}

bool RecordingFileSystem::FolderExists(const std::u16string& path) {
  Enter("FolderExists", path);
  if (inner_) return inner_->FolderExists(path);
  return record_->folders.count(path) > 0;
}

bool RecordingFileSystem::FileExists(const std::u16string& path) {
  Enter("FileExists", path);
  if (inner_) return inner_->FileExists(path);
  return record_->files.count(path) > 0;
}

// From the tables: the exact name, else the first folder of `parent` (in the table's order) whose
// name equals it without regard to case.
std::u16string RecordingFileSystem::FindSubFolder(const std::u16string& parent,
                                                  const std::u16string& name) {
  Enter("FindSubFolder", parent + name);
  if (inner_) return inner_->FindSubFolder(parent, name);
  if (record_->folders.count(parent + name) > 0) return parent + name;
  for (const auto& folder : record_->folders) {
    if (folder.size() == parent.size() + name.size() &&
        folder.compare(0, parent.size(), parent) == 0 &&
        TextEqual(std::u16string_view(folder).substr(parent.size()), name, CompareMode::kText)) {
      return folder;
    }
  }
  return {};
}

uint64_t RecordingFileSystem::FileSize(const std::u16string& path) {
  Enter("FileSize", path);
  if (inner_) return inner_->FileSize(path);
  const auto size = record_->sizes.find(path);
  return size == record_->sizes.end() ? 0 : size->second;
}

uint64_t RecordingFileSystem::FreeSpace(const std::u16string& folder) {
  Enter("FreeSpace", folder);
  if (record_->free_space) return *record_->free_space;
  if (inner_) return inner_->FreeSpace(folder);
  return UINT64_MAX;
}

std::unique_ptr<Folder> RecordingFileSystem::GetFolder(const std::u16string& path) {
  Enter("GetFolder", path);
  if (inner_) return inner_->GetFolder(path);
  if (record_->folders.count(path) == 0) throw RuntimeError(kErrPathNotFound);
  const std::u16string folder = WithBackslash(path);
  std::vector<File> files;
  for (const auto& file : record_->files) {
    if (file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
        file.find(u'\\', folder.size()) == std::u16string::npos) {
      files.emplace_back(file.substr(folder.size()));
    }
  }
  return std::make_unique<RecordedFolder>(std::move(files));
}

std::u16string RecordingFileSystem::GetDriveName(const std::u16string& path) {
  Enter("GetDriveName", path);
  if (inner_) return inner_->GetDriveName(path);
  for (const auto& drive : record_->drives) {
    if (path.compare(0, drive.size(), drive) == 0) return drive;
  }
  return {};
}

void RecordingFileSystem::CreateFolder(const std::u16string& path) {
  Enter("CreateFolder", path);
  if (inner_) return inner_->CreateFolder(path);
  record_->folders.insert(path);
}

std::u16string RecordingFileSystem::ShortPath(const std::u16string& path) {
  Enter("ShortPath", path);
  const auto found = record_->short_paths.find(path);
  if (found != record_->short_paths.end()) return found->second;
  return inner_ ? inner_->ShortPath(path) : std::u16string();
}

std::u16string RecordingFileSystem::ShownPath(const std::u16string& path) {
  return inner_ ? inner_->ShownPath(path) : path;
}

std::function<std::unique_ptr<FileSystem>()> RecordingFileSystem::Factory(
    std::shared_ptr<FileSystemRecord> record, bool wrap_real) {
  return [record, wrap_real]() -> std::unique_ptr<FileSystem> {
    return std::make_unique<RecordingFileSystem>(record, wrap_real ? CreateFileSystem() : nullptr);
  };
}

}  // namespace morvale::testing
