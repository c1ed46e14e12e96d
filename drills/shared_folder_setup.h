// What the two shared-folder drills set up: the file of the writer's that an attack aims at, the
// writer's own system file, and folders and files with a given mode and owner (root runs them,
// the attacker is another user).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "testing/temp_dir.h"

namespace morvale::drills {

// A file of the writer's kept elsewhere, which no attack may copy, change or leak.
inline constexpr std::string_view kSecret = "[Unit]\r\nExciseTax=1.08\r\nPassword=SECRET\r\n";
// The writer's own system file before the change.
inline constexpr std::string_view kOwn = "[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n";

// The folder `path` (and its parents) with `mode`, owned by `owner` and its group of the same id.
inline void Folder(const std::filesystem::path& path, mode_t mode, uid_t owner) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The file `path` holding `bytes`, with `mode`, owned by `owner`; returns `path`.
inline std::filesystem::path File(const std::filesystem::path& path, std::string_view bytes,
                                  mode_t mode, uid_t owner) {
  testing::WriteFileBytes(path, bytes);
  EXPECT_EQ(chown(path.c_str(), owner, owner), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  return path;
}

}  // namespace morvale::drills
