#include "platform/posix/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ini/edit.h"
#include "ini/read.h"
#include "ini/value_search.h"
#include "platform/posix/ini_faulty_file_ops.h"
#include "testing/temp_dir.h"

namespace morvale::posix {

// Steps print as their names in the failure messages.
void PrintTo(Step step, std::ostream* os) { *os << StepName(step); }

namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadFileBytes;
using testing::TempDir;

struct stat Stat(const fs::path& path) {
  struct stat st = {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

int32_t SetKey(IniFileOps& ops, const fs::path& path, const char* value = "new") {
  return EditIniFile(ops, path, [&](std::string_view text, const ini::Utf16Names* names) {
    return ini::SetValue(text, "s", "k", value, names);
  });
}

constexpr std::string_view kOriginal = "[s]\r\nk=old\r\n";

// The file `path` located as a write locates it (its folder opened once), for the steps that take
// a place; released with the object.
class Located {
 public:
  explicit Located(const fs::path& path) { EXPECT_TRUE(PosixIniFileOps().Locate(path, &place_)); }
  ~Located() { PosixIniFileOps().Release(&place_); }
  Located(const Located&) = delete;
  Located& operator=(const Located&) = delete;
  const Place& place() const { return place_; }

 private:
  Place place_;
};

TEST(IniFileTest, FailedWriteStepLeavesTheOriginalAndNoTemporaryFile) {
  for (const Step step : kWriteSteps) {
    // A new file has no owner, attributes or mode to copy (it is created with the mode any program
    // gives a new file): those steps are never taken for it.
    const bool for_new_file = step != Step::kChangeOwner && step != Step::kCopyAttributes &&
                              step != Step::kCopyPermissions;
    TempDir dir;
    const fs::path file = dir.Write("a.ini", kOriginal);
    FaultyFileOps existing;
    existing.FailFirst(step);
    EXPECT_EQ(SetKey(existing, file), 0) << StepName(step);
    EXPECT_EQ(existing.failures(), 1u) << StepName(step);
    EXPECT_EQ(ReadFileBytes(file), kOriginal) << StepName(step);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.ini"}) << StepName(step);

    if (!for_new_file) continue;
    FaultyFileOps created;
    created.FailFirst(step);
    EXPECT_EQ(SetKey(created, dir.path() / "new.ini"), 0) << "new file, " << StepName(step);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.ini"})
        << "new file, " << StepName(step);
  }
}

TEST(IniFileTest, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  EXPECT_EQ(SetKey(PosixIniFileOps(), file), 1);
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=new\r\n");
  EXPECT_EQ(SetKey(PosixIniFileOps(), dir.path() / "b.ini"), 1);
  EXPECT_EQ(ReadFileBytes(dir.path() / "b.ini"), "[s]\r\nk=new\r\n");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

TEST(IniFileTest, ReadOnlyFileNotWritten) {
  // Running as root, POSIX would let every one of these be written; Windows' read-only rule wins.
  const mode_t modes[] = {0444, 0400, 0500, 0440};
  for (const mode_t mode : modes) {
    TempDir dir;
    const fs::path file = dir.Write("a.ini", kOriginal);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    EXPECT_EQ(SetKey(PosixIniFileOps(), file), 0) << std::oct << mode;
    EXPECT_EQ(ReadFileBytes(file), kOriginal) << std::oct << mode;
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.ini"}) << std::oct << mode;
  }
}

TEST(IniFileTest, PermissionBitsAndOwnerKept) {
  const bool root = geteuid() == 0;
  const mode_t modes[] = {0600, 0640, 0604, 0755, 0620};
  for (const mode_t mode : modes) {
    TempDir dir;
    const fs::path file = dir.Write("a.ini", kOriginal);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    if (root) {
      ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
    }
    const struct stat before = Stat(file);
    ASSERT_EQ(SetKey(PosixIniFileOps(), file), 1) << std::oct << mode;
    const struct stat after = Stat(file);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << mode;
    EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << mode;
  }
}

TEST(IniFileTest, NewFileGetsTheUmaskMode) {
  TempDir dir;
  const mode_t old_mask = umask(027);
  const int32_t result = SetKey(PosixIniFileOps(), dir.path() / "n.ini");
  umask(old_mask);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Stat(dir.path() / "n.ini").st_mode & 07777, 0640u);
}

TEST(IniFileTest, MissingFolderNotCreated) {
  TempDir dir;
  const fs::path file = dir.path() / "none" / "a.ini";
  EXPECT_EQ(SetKey(PosixIniFileOps(), file), 0);
  const auto delete_key = [](std::string_view text, const ini::Utf16Names* names) {
    return ini::DeleteKey(text, "s", "k", names);
  };
  EXPECT_EQ(EditIniFile(PosixIniFileOps(), file, delete_key), 1) << "nothing to delete";
  EXPECT_TRUE(Listing(dir.path()).empty());
}

TEST(IniFileTest, DeletingWhatIsNotThereCreatesNothing) {
  TempDir dir;
  const fs::path file = dir.path() / "a.ini";
  const auto delete_section = [](std::string_view text, const ini::Utf16Names* names) {
    return ini::DeleteSection(text, "s", names);
  };
  EXPECT_EQ(EditIniFile(PosixIniFileOps(), file, delete_section), 1);
  EXPECT_FALSE(fs::exists(file));
}

TEST(IniFileTest, SymbolicLinkStaysALink) {
  TempDir dir;
  const fs::path target = dir.Write("real/a.ini", kOriginal);
  fs::create_directory(dir.path() / "links");
  fs::create_symlink("../real/a.ini", dir.path() / "links" / "a.ini");       // relative
  fs::create_symlink(dir.path() / "links" / "a.ini", dir.path() / "b.ini");  // a link to a link
  fs::create_symlink("../real/c.ini", dir.path() / "links" / "c.ini");       // dangling

  EXPECT_EQ(SetKey(PosixIniFileOps(), dir.path() / "b.ini", "1"), 1);
  EXPECT_EQ(SetKey(PosixIniFileOps(), dir.path() / "links" / "a.ini", "2"), 1);
  EXPECT_EQ(SetKey(PosixIniFileOps(), dir.path() / "links" / "c.ini", "3"), 1);

  EXPECT_TRUE(fs::is_symlink(dir.path() / "b.ini"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links" / "a.ini"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links" / "c.ini"));
  EXPECT_EQ(ReadFileBytes(target), "[s]\r\nk=2\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "real" / "c.ini"), "[s]\r\nk=3\r\n");
  EXPECT_EQ(Listing(dir.path() / "real"), (std::vector<std::string>{"a.ini", "c.ini"}));
  EXPECT_EQ(Listing(dir.path() / "links"), (std::vector<std::string>{"a.ini", "c.ini"}));
}

TEST(IniFileTest, UnchangedFileNotTouched) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old_times, 0), 0);
  const struct stat before = Stat(file);
  EXPECT_EQ(SetKey(PosixIniFileOps(), file, "old"), 1);
  const auto delete_missing = [](std::string_view text, const ini::Utf16Names* names) {
    return ini::DeleteKey(text, "s", "zz", names);
  };
  EXPECT_EQ(EditIniFile(PosixIniFileOps(), file, delete_missing), 1);
  const struct stat after = Stat(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(ReadFileBytes(file), kOriginal);
}

TEST(IniFileTest, TargetThatIsNotARegularFileRefused) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir.path() / "folder.ini");
  const fs::path targets[] = {fifo, dir.path() / "folder.ini", "/dev/null"};
  // A fifo without a writer blocks an ordinary open for ever: should that happen, the alarm ends
  // the test process instead of leaving it hanging.
  alarm(30);
  for (const auto& target : targets) {
    EXPECT_EQ(LoadIniFile(PosixIniFileOps(), target).state, ReadResult::kRefused) << target;
    EXPECT_EQ(SetKey(PosixIniFileOps(), target), 0) << target;
  }
  alarm(0);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"fifo.ini", "folder.ini"}));
}

TEST(IniFileTest, TemporaryNameNeverEndsInIniAndFitsInAFileName) {
  const std::string kana = "\xE3\x81\x82";  // あ, 3 bytes in UTF-8
  std::string many_kana;
  while (many_kana.size() + kana.size() <= 250) many_kana += kana;
  const std::string bases[] = {"sysdat.ini", "r01_sysdat.ini", std::string(251, 'n') + ".ini",
                               std::string(243, 'x') + "_sysdat.ini", many_kana + ".ini"};
  for (const std::string& base : bases) {
    TempDir dir;
    std::string name;
    const Located file(dir.path() / base);
    const int fd = PosixIniFileOps().CreateTemporary(file.place(), 0600, &name);
    ASSERT_GE(fd, 0) << base.size() << "-byte name";
    close(fd);
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_EQ(name[0], '.') << name;
    EXPECT_EQ(name.compare(1, std::min<size_t>(base.size(), 200), base, 0, 200), 0) << name;
    EXPECT_FALSE(name.ends_with(".ini")) << name;
    // Cut, if at all, between characters: the kana name stays valid UTF-8.
    const size_t tail = name.rfind(".morvale-tmp-");
    ASSERT_NE(tail, std::string::npos) << name;
    EXPECT_EQ((tail - 1) % (base[0] == '\xE3' ? 3 : 1), 0u) << name;
    unlink((dir.path() / name).c_str());
  }
}

// The engine's own rule, not Windows': writers of one folder are serialised by the folder's lock,
// held from the read to the last flush; a writer that cannot have it within the bounded wait gives
// 0 and leaves the file; a reader never waits for it.
TEST(IniFileTest, WriterWaitsForTheFolderLockWithinABoundAndReadersNeverWait) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  const Located held(file);
  ASSERT_TRUE(PosixIniFileOps().LockFolder(held.place(), std::chrono::milliseconds(0)));
  // Another lock of the same folder in this process is a separate open and so is refused.
  const Located other(file);
  EXPECT_FALSE(PosixIniFileOps().LockFolder(other.place(), std::chrono::milliseconds(50)));
  EXPECT_EQ(errno, EWOULDBLOCK);

  // A reader that waited for the lock would take the writers' whole wait; the margins of the
  // bounds below are wide, so that a loaded machine's slowness never reads as a fault.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LoadIniFile(PosixIniFileOps(), file).state, ReadResult::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWriterLockWait);

  start = std::chrono::steady_clock::now();
  EXPECT_EQ(SetKey(PosixIniFileOps(), file), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, kWriterLockWait);
  EXPECT_LT(waited, kWriterLockWait + std::chrono::seconds(30));
  EXPECT_EQ(ReadFileBytes(file), kOriginal);
  PosixIniFileOps().Unlock(held.place());

  // Released during the wait: the writer goes on.
  const Located again(file);
  ASSERT_TRUE(PosixIniFileOps().LockFolder(again.place(), std::chrono::milliseconds(0)));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PosixIniFileOps().Unlock(again.place());
  });
  EXPECT_EQ(SetKey(PosixIniFileOps(), file), 1);
  release.join();
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=new\r\n");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.ini"});
}

// The folder's lock is taken on the folder itself, so a folder nobody may create files in is
// locked (and written, in place) too.
TEST(IniFileTest, FolderLockTakenInAReadOnlyFolder) {
  TempDir dir;
  const fs::path file = dir.Write("ro/a.ini", kOriginal);
  ASSERT_EQ(chmod(file.parent_path().c_str(), 0555), 0);
  {
    const Located located(file);
    EXPECT_TRUE(PosixIniFileOps().LockFolder(located.place(), std::chrono::milliseconds(0)));
  }
  chmod(file.parent_path().c_str(), 0755);
}

// In place (here: a second hard link) the steps are: open the existing file, make room for any
// growth before the first changed byte is written, one write from that byte on, cut, data flush.
TEST(IniFileTest, InPlaceWriteMakesRoomFirstThenWritesOnceFromTheFirstChangedByte) {
  struct Case {
    const char* value;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"newer",
       {Step::kOpenExisting, Step::kAllocate, Step::kWriteAt, Step::kTruncate, Step::kSyncData,
        Step::kClose}},
      {"n", {Step::kOpenExisting, Step::kWriteAt, Step::kTruncate, Step::kSyncData, Step::kClose}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path file = dir.Write("a.ini", kOriginal);
    fs::create_hard_link(file, dir.path() / "b.ini");
    FaultyFileOps ops;
    ASSERT_EQ(SetKey(ops, file, c.value), 1) << c.value;
    EXPECT_EQ(LastWriteReport().path, WritePath::kInPlace) << c.value;
    std::vector<Step> steps;
    for (const Call& call : ops.calls()) {
      if (std::find(std::begin(kInPlaceSteps), std::end(kInPlaceSteps), call.step) !=
              std::end(kInPlaceSteps) ||
          (!steps.empty() && call.step == Step::kClose)) {
        steps.push_back(call.step);
      }
    }
    EXPECT_EQ(steps, c.steps) << c.value;
    EXPECT_EQ(ReadFileBytes(dir.path() / "b.ini"), "[s]\r\nk=" + std::string(c.value) + "\r\n");
  }
}

TEST(IniFileTest, NativeFileNameDecodesThenMapsBackslashes) {
  struct Case {
    const char* label;
    const char* name;
    std::string native;
  };
  const Case cases[] = {
      {"ASCII", "C:\\Vanteo\\system\\r01_sysdat.ini", "C:/Vanteo/system/r01_sysdat.ini"},
      {"ASCII ~ and relative", "..\\~a\\b.ini", "../~a/b.ini"},
      {"second byte 0x5C stays", "\x95\x5C\\\x83\x5C.ini", "表/ソ.ini"},
      {"half-width katakana", "\xB1\\a", "ｱ/a"},
      {"null", nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeFileName(c.name), c.native) << c.label;
}

TEST(IniFileTest, FileReadWholeByTheFileOperationsAndTheirDoubles) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{1} << 20 | 3}) {
    TempDir dir;
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 23);
    const fs::path file = dir.Write("a.ini", content);
    FileBytes bytes;
    struct stat st = {};
    ASSERT_EQ(PosixIniFileOps().ReadWholeFileBytes(file, &bytes, &st, nullptr), ReadResult::kOk)
        << size;
    EXPECT_TRUE(bytes.view() == content) << size;
    EXPECT_EQ(st.st_size, static_cast<off_t>(size));
    // The faulty layer forwards the read whole, and records it.
    FaultyFileOps forwarding;
    FileBytes forwarded;
    ASSERT_EQ(forwarding.ReadWholeFileBytes(file, &forwarded, &st, nullptr), ReadResult::kOk)
        << size;
    EXPECT_TRUE(forwarded.view() == content) << size;
    ASSERT_EQ(forwarding.calls().size(), 1u) << size;
    EXPECT_EQ(forwarding.calls()[0].step, Step::kReadOld) << size;
  }
  FileBytes none;
  struct stat st = {};
  TempDir dir;
  EXPECT_EQ(PosixIniFileOps().ReadWholeFileBytes(dir.path() / "missing.ini", &none, &st, nullptr),
            ReadResult::kMissing);
  EXPECT_EQ(PosixIniFileOps().ReadWholeFileBytes(dir.path(), &none, &st, nullptr),
            ReadResult::kRefused);
}

// A read in chunks (growing after the first) stops after the chunk that settles its answer,
// holding the file's first bytes, and takes every check and limit of the whole read.
TEST(IniFileTest, ChunkedReadStopsOnceItsAnswerIsSettled) {
  TempDir dir;
  const std::string head = "[s]\r\nk=1\r\n";
  const std::string content = head + std::string(kReadChunk * 2, 'x') + "\r\n[s]\r\nk=2\r\n";
  const fs::path file = dir.Write("a.ini", content);
  for (const size_t chunk : {size_t{1}, size_t{4}, size_t{4096}, kReadChunk}) {
    FileBytes bytes;
    struct stat st = {};
    ini::ValueSearch search("s", "k");
    ASSERT_EQ(
        PosixIniFileOps().ReadFileBytesUntil(
            file, &bytes, &st, chunk, [&](std::string_view read) { return search.Settled(read); }),
        ReadResult::kOk)
        << chunk;
    // The first read call that holds the key's whole line, and no more: `chunk` bytes, then four
    // times as many a call.
    size_t expected = chunk;
    while (expected < head.size()) expected += chunk * 4;
    expected = std::min(content.size(), expected);
    EXPECT_EQ(bytes.size(), expected) << chunk;
    EXPECT_TRUE(bytes.view() == std::string_view(content).substr(0, bytes.size())) << chunk;
    EXPECT_EQ(st.st_size, static_cast<off_t>(content.size())) << chunk;
    EXPECT_EQ(ini::FindValue(bytes.view(), "s", "k"), ini::FindValue(content, "s", "k")) << chunk;
    // A read that is never satisfied reads the whole file.
    if (chunk < 4096) continue;
    FileBytes whole;
    ASSERT_EQ(PosixIniFileOps().ReadFileBytesUntil(file, &whole, &st, chunk,
                                                   [](std::string_view) { return false; }),
              ReadResult::kOk);
    EXPECT_TRUE(whole.view() == content) << chunk;
  }
  // Through the file layer: the value's read stops early, a section list's reads the whole file.
  ini::ValueSearch search("s", "k");
  const IniFile early = LoadIniFileUntil(PosixIniFileOps(), file, search);
  EXPECT_EQ(early.state, ReadResult::kOk);
  EXPECT_LT(early.bytes.size(), content.size());
  EXPECT_EQ(ini::FindValue(early.text(), "s", "k"), "1");
  // The checks of the whole read: a missing file, a folder, a file over the limit (sparse, so that
  // nothing is allocated or written) and another user's link are refused as they are there.
  const fs::path huge = dir.path() / "huge.ini";
  { std::ofstream(huge.string()).put('['); }
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxFileSize + 1)), 0);
  struct Case {
    fs::path path;
    ReadResult expected;
  };
  const Case cases[] = {{dir.path() / "missing.ini", ReadResult::kMissing},
                        {dir.path(), ReadResult::kRefused},
                        {huge, ReadResult::kRefused}};
  for (const Case& c : cases) {
    FileBytes bytes;
    struct stat st = {};
    EXPECT_EQ(PosixIniFileOps().ReadFileBytesUntil(c.path, &bytes, &st, 4,
                                                   [](std::string_view) { return true; }),
              c.expected)
        << c.path;
    EXPECT_EQ(bytes.size(), 0u) << c.path;
  }
}

// A write removes the temporary files that killed writers of the same file left (its own name
// pattern only), and only those: another file's, names that merely look alike, and the file a
// link under such a name points to stay.
TEST(IniFileTest, WriteRemovesStaleTemporaryFilesOfTheSameFileOnly) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  const fs::path kept_target = dir.Write("elsewhere/target.ini", kOriginal);
  const std::vector<std::string> stale = {".a.ini.morvale-tmp-Ab3xZ9", ".a.ini.morvale-tmp-000000"};
  const std::vector<std::string> kept = {".b.ini.morvale-tmp-Ab3xZ9", ".a.ini.morvale-tmp-Ab3xZ",
                                         ".a.ini.morvale-tmp-Ab3xZ99", ".a.ini.morvale-tmp-Ab3-Z9",
                                         "a.ini.morvale-tmp-Ab3xZ9"};
  for (const auto& name : stale) testing::WriteFileBytes(dir.path() / name, "[s]\r\nk=half");
  for (const auto& name : kept) testing::WriteFileBytes(dir.path() / name, "x");
  fs::create_symlink(kept_target, dir.path() / ".a.ini.morvale-tmp-LINK00");
  ASSERT_EQ(SetKey(PosixIniFileOps(), file), 1);
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=new\r\n");
  std::vector<std::string> expected = kept;
  expected.push_back("a.ini");
  expected.push_back("elsewhere");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listing = Listing(dir.path());
  std::sort(listing.begin(), listing.end());
  EXPECT_EQ(listing, expected);
  EXPECT_EQ(ReadFileBytes(kept_target), kOriginal);
}

// A run of writes in one folder lists it (to find stale temporary files) once, not once a write,
// so that a run over a folder of many files is not quadratic in them; a temporary file that
// appears since (left by a writer killed in another process) is still found by the next write.
// inotify shows each listing as an access of the folder.
TEST(IniFileTest, WritesInOneFolderListItOnlyWhenItChanged) {
  constexpr int kFiles = 50;
  TempDir dir;
  for (int i = 0; i < kFiles; ++i) dir.Write("f" + std::to_string(i) + ".ini", kOriginal);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_ACCESS | IN_ONLYDIR), 0);
  const auto listings = [&] {
    int count = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof(events))) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if ((e->mask & IN_ACCESS) != 0 && e->len == 0) ++count;  // the folder itself
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return count;
  };
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_EQ(SetKey(PosixIniFileOps(), dir.path() / ("f" + std::to_string(i) + ".ini")), 1);
  }
  EXPECT_LE(listings(), 2) << "writes of " << kFiles << " files in one folder";

  // Another process leaves a temporary file: the folder changed, so the next write lists it.
  const std::string stale = ".f0.ini.morvale-tmp-Ab3xZ9";
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream(dir.path() / stale) << "[s]\r\nk=half";
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(fs::exists(dir.path() / stale));
  ASSERT_EQ(SetKey(PosixIniFileOps(), dir.path() / "f0.ini", "again"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / stale));
  close(watch);
}

// Attributes beyond what a write reads (kMaxAttributeBytes) send it in place, which keeps every one
// of them unread, rather than a replacement that would have to hold them all (or lose some).
// tmpfs (/dev/shm) holds such attributes where the build's disk may not.
TEST(IniFileTest, AttributesBeyondTheBoundSendTheWriteInPlaceAndAreKept) {
  char folder[] = "/dev/shm/morvale-attributes-XXXXXX";
  if (mkdtemp(folder) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const fs::path file = fs::path(folder) / "a.ini";
  std::ofstream(file, std::ios::binary) << kOriginal;
  const std::string value(size_t{64} << 10, 'v');
  const size_t count = kMaxAttributeBytes / value.size() + 2;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "user.big" + std::to_string(i);
    if (setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
      fs::remove_all(folder);
      GTEST_SKIP() << "this /dev/shm holds no such attributes: " << std::strerror(errno);
    }
  }
  EXPECT_EQ(SetKey(PosixIniFileOps(), file), 1);
  EXPECT_EQ(LastWriteReport().path, WritePath::kInPlace);
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=new\r\n");
  size_t kept = 0;
  std::string read_back(value.size(), '\0');
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "user.big" + std::to_string(i);
    if (getxattr(file.c_str(), name.c_str(), read_back.data(), read_back.size()) ==
            static_cast<ssize_t>(value.size()) &&
        read_back == value) {
      ++kept;
    }
  }
  EXPECT_EQ(kept, count);
  fs::remove_all(folder);
}

// A file layer that swaps another file in under the name just before the rename would happen (at
// the close of the temporary file).
class SwappingFileOps : public FaultyFileOps {
 public:
  explicit SwappingFileOps(fs::path name) : name_(std::move(name)) {}
  bool Close(int fd) override {
    if (!swapped_) {
      swapped_ = true;
      testing::WriteFileBytes(name_.string() + ".other", "[s]\r\nk=other\r\n");
      fs::rename(name_.string() + ".other", name_);
    }
    return FaultyFileOps::Close(fd);
  }

 private:
  fs::path name_;
  bool swapped_ = false;
};

// The name no longer names the file that was read: nothing is renamed, the write gives 0, the file
// now there is left as it is and no temporary file stays.
TEST(IniFileTest, NameSwappedBeforeTheRenameIsLeftAlone) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  SwappingFileOps ops(file);
  EXPECT_EQ(SetKey(ops, file), 0);
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=other\r\n");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.ini"});
}

// In place, the room for growth is reserved without changing the file's length: until the one
// write, the file is its old bytes exactly (a crash there leaves them).
class LengthAtWriteFileOps : public FaultyFileOps {
 public:
  bool WriteAt(int fd, off_t offset, std::string_view bytes) override {
    struct stat st = {};
    if (length_ < 0 && fstat(fd, &st) == 0) length_ = st.st_size;
    return FaultyFileOps::WriteAt(fd, offset, bytes);
  }
  off_t length_ = -1;  // the file's length at the first write
};

TEST(IniFileTest, InPlaceGrowthKeepsTheOldLengthUntilTheWrite) {
  TempDir dir;
  const fs::path file = dir.Write("a.ini", kOriginal);
  fs::create_hard_link(file, dir.path() / "b.ini");
  LengthAtWriteFileOps ops;
  ASSERT_EQ(SetKey(ops, file, "a value much longer than the old one"), 1);
  EXPECT_EQ(LastWriteReport().path, WritePath::kInPlace);
  EXPECT_EQ(ops.length_, static_cast<off_t>(kOriginal.size()));
  EXPECT_EQ(ReadFileBytes(file), "[s]\r\nk=a value much longer than the old one\r\n");
}

}  // namespace
}  // namespace morvale::posix
