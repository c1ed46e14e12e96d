#include "platform/posix/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/utf16.h"
#include "platform/code_page.h"
#include "platform/posix/ini_in_place.h"
#include "platform/posix/ini_replace.h"
#include "platform/posix/path_mapping.h"

namespace morvale::posix {

namespace {

// A file without any write permission bit is read-only,
// as the read-only attribute is on Windows, also for root (whom POSIX would let write it).
bool IsReadOnly(IniFileOps& ops, const Place& place, const struct stat& status) {
  if ((status.st_mode & 0222) == 0) return true;
  return !ops.MayWrite(place);
}

// Holds what Locate opened for the life of the object.
class Located {
 public:
  explicit Located(IniFileOps& ops) : ops_(ops) {}
  ~Located() {
    if (place_.folder >= 0) ops_.Release(&place_);
  }
  Located(const Located&) = delete;
  Located& operator=(const Located&) = delete;

  bool Locate(const std::string& path) { return ops_.Locate(path, &place_); }
  const Place& place() const { return place_; }

 private:
  IniFileOps& ops_;
  Place place_;
};

// Holds the writers' lock of a folder for the life of the object.
class FolderLock {
 public:
  FolderLock(IniFileOps& ops, const Place& place)
      : ops_(ops),
        place_(place),
        held_(ops.LockFolder(place, kWriterLockWait)),
        error_(held_ ? 0 : errno) {}
  ~FolderLock() {
    if (held_) ops_.Unlock(place_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when the write may go on: the lock is held, or the folder cannot be read (the write is
  // then made unserialised by a process that may write there but not list the folder).
  bool usable() const { return held_ || error_ == EACCES; }
  // True when the lock is held: no other writer of ours is writing in the folder.
  bool held() const { return held_; }
  // Why the lock was not had (an errno value), 0 when it is held.
  int error() const { return error_; }

 private:
  IniFileOps& ops_;
  const Place& place_;
  bool held_;
  int error_;
};

thread_local WriteReport t_report;

// Writes the bytes of `pieces` (in order) over the existing or missing file `target` whose
// identity is `identity`, by the path ini_file.h describes. Returns 1 when the file holds them.
int32_t WriteFile(IniFileOps& ops, const Place& target, std::string_view old_bytes,
                  const std::vector<std::string_view>& pieces, const Identity& identity) {
  const char* reason = identity.exists ? ReasonToWriteInPlace(identity) : nullptr;
  if (reason == nullptr) {
    t_report.path = WritePath::kReplace;
    switch (ReplaceFile(ops, target, pieces, identity, &reason)) {
      case WriteOutcome::kWritten:
        return 1;
      case WriteOutcome::kCannotKeep:
        if (identity.exists) break;  // a new file cannot be written in place
        return 0;
      case WriteOutcome::kUnflushed: {
        // The new file is in place but its folder entry may not last: put the old state back, so
        // that a failed call leaves what was there before.
        const char* ignored = nullptr;
        const bool put_back = identity.exists
                                  ? ReplaceFile(ops, target, {old_bytes}, identity, &ignored,
                                                false) == WriteOutcome::kWritten
                                  : ops.Remove(target, target.name) && ops.SyncFolder(target);
        t_report.double_fault = !put_back;
        return 0;
      }
      default:
        return 0;
    }
  }
  t_report.path = WritePath::kInPlace;
  t_report.reason = reason;
  // In place the new bytes are compared with the old ones and written from the first that
  // differs: they are joined first (this path is taken only where a replacement would lose
  // something, and has no memory goal).
  // One piece (a UTF-16LE file's new bytes, made whole) is used as it is.
  std::string joined;
  if (pieces.size() != 1) {
    joined.reserve(ini::PiecesSize(pieces));
    for (const std::string_view piece : pieces) joined.append(piece);
  }
  const std::string_view bytes = pieces.size() == 1 ? pieces[0] : std::string_view(joined);
  const WriteOutcome outcome = WriteInPlace(ops, target, old_bytes, bytes, identity.status);
  t_report.double_fault = outcome == WriteOutcome::kRollbackFailed;
  return outcome == WriteOutcome::kWritten ? 1 : 0;
}

// False when the edit's result surely differs from the file, so that comparing the two (a pass
// over the whole file) is spared: in code page 932 text, splices that each keep their length
// change the text exactly where one of them does, and LeavesTextAsItIs said one does. Splices of
// other lengths, or a UTF-16LE file's round trip, may still give the bytes the file holds.
bool MayUndoEachOther(const IniFile& file, const ini::Edit& edit) {
  if (file.utf16) return true;
  for (const ini::Splice& splice : edit) {
    if (splice.bytes.size() != splice.end - splice.begin) return true;
  }
  return false;
}

}  // namespace

std::string NativeFileName(const char* file_name) {
  if (file_name == nullptr) return {};
  // Code page 932 decodes ASCII bytes to themselves and UTF-8 encodes them as themselves: a name
  // of ASCII bytes only has its backslashes changed, without the round trip through UTF-16.
  std::string name(file_name);
  if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
    return ToNativePath(FromAnsi(name));
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

namespace {

// The file as `read` left it: the code page 932 view made of a UTF-16LE file.
IniFile LoadedIniFile(IniFile file) {
  if (file.state != ReadResult::kOk) {
    file.bytes.SetSize(0);
    return file;
  }
  // The units are read where the bytes hold them: the file costs its bytes and its view, not a
  // copy of the units as well. Its bytes stay as they are, and go with it.
  if (ini::IsUtf16File(file.bytes.view())) {
    file.utf16 = ini::Utf16Names::OverBytes(file.bytes.Room(file.bytes.size()), file.bytes.size());
  }
  return file;
}

}  // namespace

IniFile LoadIniFile(IniFileOps& ops, const std::string& path, Attributes* attributes) {
  IniFile file;
  if (path.empty()) return file;
  file.state = ops.ReadWholeFileBytes(path, &file.bytes, &file.status, attributes);
  return LoadedIniFile(std::move(file));
}

IniFile LoadIniFileUntil(IniFileOps& ops, const std::string& path, ini::ValueSearch& search) {
  IniFile file;
  if (path.empty()) return file;
  file.state = ops.ReadFileBytesUntil(path, &file.bytes, &file.status, kReadChunk,
                                      [&](std::string_view read) { return search.Settled(read); });
  file = LoadedIniFile(std::move(file));
  // Read to its end unsettled: the search goes on over the rest, as far as it had not looked.
  if (file.state == ReadResult::kOk && !file.utf16) search.Finish(file.bytes.view());
  return file;
}

const WriteReport& LastWriteReport() { return t_report; }

void ClearWriteReport() { t_report = {}; }

int32_t EditIniFile(IniFileOps& ops, const std::string& path,
                    const std::function<ini::Edit(std::string_view text,
                                                  const ini::Utf16Names* names)>& make_edit) {
  t_report = {};
  // Every 0 below says why: the errno of the step that refused, or the reason named.
  const auto fail = [](int error) {
    t_report.error = error != 0 ? error : EIO;
    return int32_t{0};
  };
  if (path.empty()) return fail(ENOENT);
  // The folder is opened once and the file's links followed once: every later step goes through
  // that one descriptor, so that a folder or name swapped meanwhile is not the one written.
  Located located(ops);
  if (!located.Locate(path)) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return fail(error);
    // A missing folder holds no file: an edit that changes nothing there still gives 1.
    return ini::LeavesTextAsItIs({}, make_edit({}, nullptr)) ? 1 : fail(error);
  }
  const Place& target = located.place();
  // Held from the read to the last flush, so that no other writer's read falls between them.
  const FolderLock lock(ops, target);
  if (!lock.usable()) return fail(lock.error());
  // With the lock held no other writer of ours is between its temporary file and its rename:
  // any temporary file of this file's is what a killed writer or a power cut left.
  if (lock.held()) ops.RemoveStaleTemporaries(target);
  Attributes attributes;
  IniFile file;
  file.state = ops.ReadPlaced(target, &file.bytes, &file.status, &attributes);
  if (file.state == ReadResult::kRefused) return fail(errno);
  file = LoadedIniFile(std::move(file));
  const bool exists = file.state == ReadResult::kOk;
  // Where another user may write the folder, a file with more than one name may be a hard link
  // that user made to a file of the writer's elsewhere (what protected_hardlinks refuses to
  // make): it is not written, as another user's symbolic link is not followed.
  if (exists && target.shared && file.status.st_nlink > 1) return fail(EPERM);
  if (exists && IsReadOnly(ops, target, file.status)) return fail(EACCES);

  ini::Edit edit = make_edit(file.text(), file.names());
  // An edit that changes nothing leaves the file untouched, as Windows does (its time stays).
  if (ini::LeavesTextAsItIs(file.text(), edit)) return 1;
  // The new bytes as pieces of the old file and of the splices, so that the file's size is held
  // once, not twice; a UTF-16LE file's bytes are made anew whole.
  std::optional<std::string> utf16_bytes;
  std::vector<std::string_view> pieces;
  if (file.utf16) {
    const auto placed = ini::PlaceInUtf16File(file.bytes.view(), file.utf16->view(), edit);
    if (!placed) return fail(EILSEQ);
    // The view, then the edit, are freed as soon as they have served, so that the file's bytes,
    // the edit's and the new bytes are the most held at once (three times the file's size; see
    // the bounded-memory drill).
    file.utf16.reset();
    utf16_bytes = ini::ApplyPlacedToUtf16File(file.bytes.view(), edit, *placed);
    ini::Edit().swap(edit);
    if (!utf16_bytes->empty()) pieces.push_back(*utf16_bytes);
    // Units that code page 932 cannot hold round-trip to other bytes: the result may still be
    // the file as it is.
    if (exists && ini::PiecesHold(pieces, file.bytes.view())) return 1;
  } else {
    pieces = ini::ApplyAsPieces(file.text(), edit);
    if (exists && MayUndoEachOther(file, edit) && ini::PiecesHold(pieces, file.bytes.view()))
      return 1;
  }

  Identity identity;
  identity.exists = exists;
  if (exists) {
    identity.status = file.status;
    identity.mode = file.status.st_mode;
    // A list that cannot be read at all is a failing disk; one attribute that cannot be read
    // (complete false) sends the write in place, which keeps it. They were read from the
    // descriptor that read the bytes and the status: all three describe one file.
    if (!attributes.listed) return fail(EIO);
    identity.attributes = std::move(attributes);
    // A file another program holds locked is left alone, as Windows refuses to write a file
    // another program holds open without sharing.
    if (!ops.WaitUnlocked(target, file.status, kWriterLockWait)) return fail(errno);
  } else {
    identity.mode = 0666;  // the umask or the folder's default access list then decides
  }
  errno = 0;
  const int32_t written = WriteFile(ops, target, file.bytes.view(), pieces, identity);
  return written != 0 ? written : fail(errno);
}

}  // namespace morvale::posix
