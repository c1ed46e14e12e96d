// The hostile-folder drill: a system folder that holds, beside a plain system file, a link named
// as a system file to a file outside, names with backslashes, a fifo, a folder, a device, files
// that cannot be read or written, and broken links. The change run must never hang, never change
// anything outside the system folder except the file a link placed there names, and report the
// file it cannot read or write (the first one: an error ends the run).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/texts.h"
#include "drills/drill_files.h"
#include "runtime/runtime_error.h"
#include "runtime/utf.h"
#include "testing/temp_dir.h"

namespace morvale::drills {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

const TaxKeys kOld{"1.08", "1.05"};
const TaxKeys kNew{"1.10", "1.08"};
constexpr uid_t kNobody = 65534;

// Everything under a folder, links not followed: type, mode, and bytes or link target.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const fs::path& root) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st = {};
    lstat(it->path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + ":";
    if (S_ISREG(st.st_mode)) what += ReadFileBytes(it->path());
    if (S_ISLNK(st.st_mode)) what += fs::read_symlink(it->path(), ec).string();
    tree[it->path().string().substr(root.string().size() + 1)] = what;
  }
  return tree;
}

// The entries of `after` that differ from `before` (added, removed or changed).
std::vector<std::string> Changed(const Tree& before, const Tree& after) {
  std::vector<std::string> changed;
  for (const auto& [path, what] : after) {
    const auto it = before.find(path);
    if (it == before.end() || it->second != what) changed.push_back(path);
  }
  for (const auto& [path, what] : before) {
    if (after.count(path) == 0) changed.push_back(path + " (gone)");
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

// Makes the rest of the drill run as an unprivileged user while it lives (when running as root),
// so that a file without read permission really cannot be read.
class AsUnprivileged {
 public:
  explicit AsUnprivileged(const fs::path& tree) : active_(geteuid() == 0) {
    if (!active_) return;
    std::error_code ec;
    lchown(tree.c_str(), kNobody, kNobody);
    for (auto it = fs::recursive_directory_iterator(tree, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      lchown(it->path().c_str(), kNobody, kNobody);
    }
    ok_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
  }
  ~AsUnprivileged() {
    if (!active_) return;
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();  // the rest of the process needs root
  }
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;

  bool ok() const { return !active_ || ok_; }

 private:
  bool active_;
  bool ok_ = false;
};

// A hang (of an open on the fifo, say) ends the test with a message instead of waiting for CTest.
void OnAlarm(int) {
  static const char kMessage[] = "hostile-folder drill: the change run hung\n";
  (void)!write(2, kMessage, sizeof(kMessage) - 1);
  _exit(3);
}

struct Case {
  const char* name;
  // Adds the hostile entries to `app` (which has system/ with b_sysdat.ini in it).
  std::function<void(const TempDir& dir, const fs::path& app)> add;
  const char* refused;            // the file the run must report, or nullptr for success
  std::vector<std::string> link;  // outside files that a link in system/ names: written
  bool needs_root = false;
  // The system's reason the box gives after the file's name (none for a file the engine refuses
  // unopened, which Windows would open).
  const char16_t* reason = u"";
};

constexpr char16_t kAccessDenied[] = u"アクセスが拒否されました。";

void Fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"link to a file outside",
       [](const TempDir& d, const fs::path& app) {
         d.Write("outside/linked.ini", SystemFileText(1024, kOld));
         fs::create_symlink("../../outside/linked.ini", app / "system" / "sysdat.ini");
       },
       nullptr,
       {"outside/linked.ini"}},
      {"names with backslashes",
       [](const TempDir& d, const fs::path& app) {
         d.Write("app/sysdat3.ini", SystemFileText(1024, kOld));
         d.Write("app/system/sub/sysdat4.ini", SystemFileText(1024, kOld));
         d.Write("app/system/..\\sysdat3.ini", SystemFileText(1024, kOld));
         d.Write("app/system/sub\\sysdat4.ini", SystemFileText(1024, kOld));
         (void)app;
       },
       nullptr,
       {}},
      {"fifo",
       [](const TempDir&, const fs::path& app) { Fifo(app / "system" / "sysdat1.ini"); },
       "sysdat1.ini",
       {}},
      {"folder",
       [](const TempDir& d, const fs::path&) { d.Write("app/system/sysdat2.ini/x", "[Unit]\r\n"); },
       nullptr,
       {}},
      {"unreadable file",
       [](const TempDir& d, const fs::path& app) {
         d.Write("app/system/t_sysdat.ini", SystemFileText(1024, kOld));
         chmod((app / "system" / "t_sysdat.ini").c_str(), 0200);
       },
       "t_sysdat.ini",
       {},
       false,
       kAccessDenied},
      {"read-only file",
       [](const TempDir& d, const fs::path& app) {
         d.Write("app/system/sysdat09.ini", SystemFileText(1024, kOld));
         chmod((app / "system" / "sysdat09.ini").c_str(), 0444);
       },
       "sysdat09.ini",
       {},
       false,
       kAccessDenied},
      {"broken links",
       [](const TempDir& d, const fs::path& app) {
         fs::create_directories(d.path() / "outside");
         fs::create_symlink("../../outside/missing.ini", app / "system" / "sysdat5.ini");
         fs::create_symlink("../../outside", app / "system" / "sysdat6.ini");
         fs::create_symlink("sysdat7.ini", app / "system" / "sysdat7.ini");
       },
       nullptr,
       {}},
      {"link to a device outside",
       [](const TempDir& d, const fs::path& app) {
         fs::create_directories(d.path() / "outside");
         ASSERT_EQ(mknod((d.path() / "outside" / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)),
                   0);
         fs::create_symlink("../../outside/null", app / "system" / "sysdat8.ini");
       },
       "sysdat8.ini",
       {},
       true},
  };
  return cases;
}

struct HostileRun {
  ChangeRunResult result;
  Tree before, after;
};

// Sets up the folder with the entries of `cases` and makes the change run on it.
void RunOn(const std::vector<const Case*>& cases, HostileRun* run, TempDir& dir) {
  const fs::path app = dir.path() / "app";
  dir.Write("app/system/b_sysdat.ini", SystemFileText(1024, kOld));
  for (const Case* c : cases) c->add(dir, app);
  run->before = Snapshot(dir.path());
  {
    AsUnprivileged unprivileged(dir.path());
    ASSERT_TRUE(unprivileged.ok());
    signal(SIGALRM, OnAlarm);
    alarm(30);
    run->result = RunChange(app);
    alarm(0);
  }
  run->after = Snapshot(dir.path());
}

// What may change: the system files the run listed that it reached, and files links name.
void ExpectOnlyAllowedChanges(const HostileRun& run, const std::vector<std::string>& links,
                              const char* refused, const std::string& label) {
  std::vector<std::string> allowed = links;
  for (const auto& name : run.result.listed) {
    if (refused != nullptr && name == refused) break;
    allowed.push_back("app/system/" + name);
  }
  for (const auto& path : Changed(run.before, run.after)) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), path), allowed.end())
        << label << ": changed " << path;
  }
}

TEST(HostileFolderDrill, EachHostileEntryIsLeftAloneOrReported) {
  int reported = 0;
  for (const Case& c : Cases()) {
    if (c.needs_root && geteuid() != 0) {
      std::printf("hostile-folder drill: \"%s\" skipped, it needs root\n", c.name);
      continue;
    }
    TempDir dir;
    HostileRun run;
    RunOn({&c}, &run, dir);
    ASSERT_TRUE(run.result.loaded) << c.name;
    if (c.refused == nullptr) {
      EXPECT_EQ(run.result.boxes, std::vector<std::u16string>{texts::kSuccessPrompt}) << c.name;
      EXPECT_EQ(ReadTaxKeys(dir.path() / "app/system/b_sysdat.ini"), kNew) << c.name;
    } else {
      ++reported;
      EXPECT_EQ(
          run.result.boxes,
          std::vector<std::u16string>{ErrorBoxText(
              kErrPathFileAccess, texts::WriteRefusedDescription(FromUtf8(c.refused), c.reason))})
          << c.name;
    }
    for (const auto& target : c.link) {
      EXPECT_EQ(ReadTaxKeys(dir.path() / target), kNew) << c.name << ": " << target;
      EXPECT_TRUE(fs::is_symlink(dir.path() / "app/system/sysdat.ini")) << c.name;
    }
    EXPECT_TRUE(run.result.enabled_after) << c.name;
    ExpectOnlyAllowedChanges(run, c.link, c.refused, c.name);
  }

  // All of them at once: whatever comes first in the listing is reported, nothing else changes.
  TempDir dir;
  HostileRun run;
  std::vector<const Case*> all;
  for (const Case& c : Cases()) {
    if (!c.needs_root || geteuid() == 0) all.push_back(&c);
  }
  RunOn(all, &run, dir);
  ASSERT_TRUE(run.result.loaded);
  ASSERT_EQ(run.result.boxes.size(), 1u);
  const Case* first = nullptr;
  for (const auto& name : run.result.listed) {
    for (const Case* c : all) {
      if (c->refused != nullptr && name == c->refused && first == nullptr) first = c;
    }
  }
  ASSERT_NE(first, nullptr);
  const char* refused = first->refused;
  EXPECT_EQ(run.result.boxes[0],
            ErrorBoxText(kErrPathFileAccess,
                         texts::WriteRefusedDescription(FromUtf8(refused), first->reason)));
  ExpectOnlyAllowedChanges(run, {"outside/linked.ini"}, refused, "all at once");
  std::printf(
      "hostile-folder drill: %zu kinds of entry, %d reported, all at once: %zu listed, "
      "\"%s\" reported first\n",
      Cases().size(), reported, run.result.listed.size(), refused);
}

}  // namespace
}  // namespace morvale::drills
