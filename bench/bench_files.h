// File helpers of the benchmarks: the limits the engine is measured against (a plain read, a
// durable replace of the same bytes). Scratch folders are testing::TempDir, under TMPDIR.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace morvale::bench {

// The file system type of `path` as statfs tells it ("ext4", "tmpfs", ...).
std::string FileSystemType(const std::filesystem::path& path);

// What PlainRead gives: a file's bytes in a buffer that was not zero-filled first (named apart
// from posix::FileBytes, the engine's own).
struct PlainReadBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// The least a read must do: open, fstat, read the whole file into a fresh buffer of the size fstat
// gives (not zero-filled) and on to the end of the file (the read that returns 0: the size fstat
// gives is not a promise), close. Throws std::runtime_error on failure or when the file's size
// changed.
PlainReadBytes PlainRead(const std::string& path);

// The least a durable write must do: write `bytes` to a new temporary file in the same folder, give
// it the permission bits `mode` (the file it replaces had them; the temporary file is made 0600),
// fsync it, rename it over `path`, fsync the folder. Throws std::runtime_error on failure.
void DurableReplace(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Writes `bytes` to `path` (created or truncated) without flushing. Throws on failure.
void PlainWrite(const std::string& path, std::string_view bytes);

// Flushes every file system that `path` is on (syncfs), so that one side of a comparison does not
// pay for what the set-up left dirty.
void SyncFileSystem(const std::string& path);

// A native path in the form the private-profile functions take: code page 932, backslashes.
std::string AnsiWindowsPath(const std::string& native);

}  // namespace morvale::bench
