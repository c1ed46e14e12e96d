// TempDir: a fresh folder under the system's temporary folder, removed with everything in it when
// the object goes. Paths are given both natively and in the Windows form the program's code takes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvale::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder (or `relative` under it) in Windows form: "\tmp\morvale-xxxx\relative".
  std::u16string WinPath(std::string_view relative = {}) const;

  // Writes `bytes` to `relative` (creating parent folders) and returns its native path.
  std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Reads a whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes `bytes` to `path` (created or truncated); throws std::runtime_error when it cannot.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// The names in `folder`, sorted; empty when it cannot be listed.
std::vector<std::string> Listing(const std::filesystem::path& folder);

}  // namespace morvale::testing
