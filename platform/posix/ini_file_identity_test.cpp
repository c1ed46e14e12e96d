// What a write keeps of a file, on real files, written by root and by an unprivileged writer (a
// forked child that drops to unused numeric ids; no account is made): each case must return 1,
// hold the new value, keep every property it had, and take the path the file layer's contract
// names for that writer.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"
#include "testing/unused_id.h"

namespace morvale::posix {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::UnusedId;

constexpr std::string_view kOriginal = "[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n";
constexpr std::string_view kWritten = "[Unit]\r\nExciseTax=1.10\r\nOldExciseTax=1.05\r\n";

// Who writes: root as it is, or a child with these ids (a primary group and one more).
struct Writer {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
  gid_t extra = 0;  // a supplementary group, as `users` would be
};

// Every property of a file that a write keeps: the test compares them before and after.
struct Properties {
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  nlink_t links = 0;
  std::map<std::string, std::string> attributes;
  bool operator==(const Properties&) const = default;
};

std::string Describe(const Properties& p) {
  char text[96];
  std::snprintf(text, sizeof(text),
                "mode %o, owner %u:%u, %lu links, attributes:", static_cast<unsigned>(p.mode),
                p.uid, p.gid, static_cast<unsigned long>(p.links));
  std::string out = text;
  for (const auto& [name, value] : p.attributes)
    out += " " + name + "(" + std::to_string(value.size()) + ")";
  return out;
}

void PrintTo(const Properties& p, std::ostream* os) { *os << Describe(p); }

Properties Read(const fs::path& file) {
  Properties p;
  struct stat st = {};
  EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
  p.mode = st.st_mode & 07777;
  p.uid = st.st_uid;
  p.gid = st.st_gid;
  p.links = st.st_nlink;
  char names[4096];
  const ssize_t size = listxattr(file.c_str(), names, sizeof(names));
  for (ssize_t at = 0; size > 0 && at < size;
       at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = getxattr(file.c_str(), names + at, value, sizeof(value));
    p.attributes[names + at] = n >= 0 ? std::string(value, static_cast<size_t>(n)) : "?";
  }
  return p;
}

// A POSIX access list in the kernel's attribute form: owner rw, user `user` r, group r, mask r,
// others nothing.
std::string AccessListGranting(uid_t user) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const Entry entries[] = {
      {0x01, 6, ~0u}, {0x02, 4, user}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
  std::string bytes(4, '\0');
  const uint32_t version = 2;
  std::memcpy(bytes.data(), &version, 4);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof(entries));
  return bytes;
}

// A folder with this mode and owner.
void Folder(const fs::path& path, mode_t mode, uid_t uid, gid_t gid) {
  fs::create_directories(path);
  ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The file holding kOriginal with this mode and owner.
fs::path File(const fs::path& path, mode_t mode, uid_t uid, gid_t gid) {
  testing::WriteFileBytes(path, kOriginal);
  EXPECT_EQ(chown(path.c_str(), uid, gid), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  return path;
}

struct Fixture {
  fs::path file;
  std::string skip;  // why the case cannot run here ("" when it can)
};

struct Case {
  const char* name;
  std::function<Fixture(const fs::path& dir, const Writer& w, uid_t other)> set_up;
  WritePath as_root;
  WritePath as_user;
};

const Case kCases[] = {
    {"mode 0640",
     [](const fs::path& d, const Writer& w, uid_t) {
       Folder(d / "f", 0755, w.uid, w.gid);
       return Fixture{File(d / "f/sysdat.ini", 0640, w.uid, w.gid), ""};
     },
     WritePath::kReplace, WritePath::kReplace},
    {"owner and a group of the writer's (0664 in 0775)",
     [](const fs::path& d, const Writer& w, uid_t other) {
       const uid_t owner = w.drop ? w.uid : other;
       const gid_t group = w.drop ? w.extra : other + 1;
       Folder(d / "f", 0775, owner, group);
       return Fixture{File(d / "f/sysdat.ini", 0664, owner, group), ""};
     },
     WritePath::kReplace, WritePath::kReplace},
    {"another user's 0666 file",
     [](const fs::path& d, const Writer&, uid_t other) {
       Folder(d / "f", 0777, other, other + 1);
       return Fixture{File(d / "f/sysdat.ini", 0666, other, other + 1), ""};
     },
     WritePath::kReplace, WritePath::kInPlace},
    {"user. attribute",
     [](const fs::path& d, const Writer& w, uid_t) {
       Folder(d / "f", 0755, w.uid, w.gid);
       const fs::path file = File(d / "f/sysdat.ini", 0644, w.uid, w.gid);
       if (setxattr(file.c_str(), "user.morvale.note", "kept", 4, 0) != 0) {
         return Fixture{file, std::string("user attributes: ") + std::strerror(errno)};
       }
       return Fixture{file, ""};
     },
     WritePath::kReplace, WritePath::kReplace},
    {"access list entry for a numeric user",
     [](const fs::path& d, const Writer& w, uid_t other) {
       Folder(d / "f", 0755, w.uid, w.gid);
       const fs::path file = File(d / "f/sysdat.ini", 0640, w.uid, w.gid);
       const std::string acl = AccessListGranting(other);
       if (setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
         return Fixture{file, std::string("POSIX access lists: ") + std::strerror(errno)};
       }
       return Fixture{file, ""};
     },
     WritePath::kReplace, WritePath::kReplace},
    {"no access list, in a folder whose default list would give a new file one",
     [](const fs::path& d, const Writer& w, uid_t other) {
       Folder(d / "f", 0755, w.uid, w.gid);
       const fs::path file = File(d / "f/sysdat.ini", 0644, w.uid, w.gid);
       const std::string acl = AccessListGranting(other);
       if (setxattr((d / "f").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) !=
           0) {
         return Fixture{file, std::string("default access lists: ") + std::strerror(errno)};
       }
       return Fixture{file, ""};
     },
     WritePath::kReplace, WritePath::kReplace},
    {"two hard links",
     [](const fs::path& d, const Writer& w, uid_t) {
       Folder(d / "f", 0755, w.uid, w.gid);
       const fs::path file = File(d / "f/sysdat.ini", 0644, w.uid, w.gid);
       fs::create_hard_link(file, d / "f/second.ini");
       return Fixture{file, ""};
     },
     WritePath::kInPlace, WritePath::kInPlace},
    {"0555 folder",
     [](const fs::path& d, const Writer& w, uid_t) {
       Folder(d / "f", 0755, w.uid, w.gid);
       const fs::path file = File(d / "f/sysdat.ini", 0644, w.uid, w.gid);
       chmod((d / "f").c_str(), 0555);
       return Fixture{file, ""};
     },
     WritePath::kReplace, WritePath::kInPlace},
    {"another user's 0666 file in a sticky 1777 folder",
     [](const fs::path& d, const Writer&, uid_t other) {
       Folder(d / "f", 01777, 0, 0);
       return Fixture{File(d / "f/sysdat.ini", 0666, other, other + 1), ""};
     },
     WritePath::kReplace, WritePath::kInPlace},
    {"255-byte name",
     [](const fs::path& d, const Writer& w, uid_t) {
       Folder(d / "f", 0755, w.uid, w.gid);
       return Fixture{File(d / "f" / (std::string(251, 'n') + ".ini"), 0644, w.uid, w.gid), ""};
     },
     WritePath::kReplace, WritePath::kReplace},
};

// What the writing child reports back through the pipe.
struct Report {
  int32_t result = -1;
  WritePath path = WritePath::kNone;
  char reason[80] = {};
};

// Writes ExciseTax=1.10 into `file` as `w`, in a forked child; returns what the engine reported.
Report WriteAs(const Writer& w, const fs::path& file) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Report r;
    if (w.drop && (setgroups(1, &w.extra) != 0 || setgid(w.gid) != 0 || setuid(w.uid) != 0)) {
      _exit(3);
    }
    r.result = platform::WritePrivateProfileStringA("Unit", "ExciseTax", "1.10", file.c_str());
    r.path = LastWriteReport().path;
    std::snprintf(r.reason, sizeof(r.reason), "%s", LastWriteReport().reason);
    _exit(write(fds[1], &r, sizeof(r)) == sizeof(r) ? 0 : 4);
  }
  close(fds[1]);
  Report r;
  if (read(fds[0], &r, sizeof(r)) != sizeof(r)) r = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  return r;
}

const char* PathName(WritePath path) {
  return path == WritePath::kReplace   ? "replace"
         : path == WritePath::kInPlace ? "in place"
                                       : "none";
}

void RunTable(const Writer& writer, const char* who, uid_t other) {
  for (const Case& c : kCases) {
    const std::string label = std::string(who) + ", " + c.name;
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const Fixture fixture = c.set_up(dir.path(), writer, other);
    if (!fixture.skip.empty()) {
      std::printf("identity case skipped, %s: %s\n", label.c_str(), fixture.skip.c_str());
      continue;
    }
    const fs::path folder = fixture.file.parent_path();
    const Properties before = Read(fixture.file);
    const std::vector<std::string> listing = Listing(folder);
    struct stat folder_before = {};
    stat(folder.c_str(), &folder_before);

    const Report r = WriteAs(writer, fixture.file);
    EXPECT_EQ(r.result, 1) << label;
    EXPECT_EQ(ReadFileBytes(fixture.file), kWritten) << label;
    const Properties after = Read(fixture.file);
    EXPECT_EQ(after, before) << label;
    const WritePath expected = writer.drop ? c.as_user : c.as_root;
    EXPECT_EQ(r.path, expected) << label << ": took " << PathName(r.path) << " (" << r.reason
                                << ")";
    EXPECT_EQ(Listing(folder), listing) << label << ": a name was added or lost";
    struct stat folder_after = {};
    stat(folder.c_str(), &folder_after);
    EXPECT_EQ(folder_after.st_mode, folder_before.st_mode) << label;
    for (const auto& name : listing) {  // every other link holds the new bytes too
      if (fs::equivalent(folder / name, fixture.file)) {
        EXPECT_EQ(ReadFileBytes(folder / name), kWritten) << label << ": " << name;
      }
    }
    std::printf("identity case, %s: %s%s%s%s\n", label.c_str(), PathName(r.path),
                r.reason[0] ? " (" : "", r.reason, r.reason[0] ? ")" : "");
  }
}

TEST(IniFileIdentity, WriteKeepsEveryPropertyAsRootAndAsAnUnprivilegedWriter) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make the fixtures and drop to other ids";
  const uid_t other = UnusedId(61000);
  RunTable(Writer{}, "root", other);
  const uid_t user = UnusedId(other + 10);
  RunTable(Writer{true, user, static_cast<gid_t>(user), static_cast<gid_t>(UnusedId(user + 1))},
           "unprivileged", other);
}

}  // namespace
}  // namespace morvale::posix
