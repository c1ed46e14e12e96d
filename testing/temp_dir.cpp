#include "testing/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "runtime/utf.h"

namespace morvale::testing {

namespace fs = std::filesystem;

namespace {

// Test paths are written in UTF-8 whatever the platform's narrow code page is.
fs::path Utf8Path(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

TempDir::TempDir() {
  // create_directory fails on an existing name, so a name taken by someone else is simply retried.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("morvale-test-" + std::to_string(random() % 1000000000000ULL));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back the permissions a test took away, so everything can be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

std::u16string TempDir::WinPath(std::string_view relative) const {
  const std::u8string folder = path_.u8string();
  std::string native(folder.begin(), folder.end());
  if (!relative.empty()) {
    native += '/';
    native += relative;
  }
  std::u16string text = FromUtf8(native);
  for (auto& unit : text) {
    if (unit == u'/') unit = u'\\';
  }
  return text;
}

fs::path TempDir::Write(std::string_view relative, std::string_view bytes) const {
  fs::path file = path_ / Utf8Path(relative);
  fs::create_directories(file.parent_path());
  WriteFileBytes(file, bytes);
  return file;
}

std::string TempDir::Read(std::string_view relative) const {
  return ReadFileBytes(path_ / Utf8Path(relative));
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace morvale::testing
