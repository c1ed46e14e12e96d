#include "platform/posix/ini_replace.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace morvale::posix {

namespace {

// An error that says this process may not do the step here, rather than that the disk failed.
bool IsRefusal(int error) {
  return error == EACCES || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

bool IsMember(gid_t gid) {
  if (gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  return false;
}

}  // namespace

const char* ReasonToWriteInPlace(const Identity& identity) {
  const struct stat& st = identity.status;
  if (st.st_nlink > 1) return "more than one hard link";
  if (!identity.attributes.complete) return "attributes that cannot be read whole";
  if (geteuid() != 0) {
    if (st.st_uid != geteuid()) return "another user's file";
    if (!IsMember(st.st_gid)) return "a group the user is not a member of";
  }
  return nullptr;
}

WriteOutcome ReplaceFile(IniFileOps& ops, const Place& target,
                         const std::vector<std::string_view>& pieces, const Identity& identity,
                         const char** refused, bool check_name) {
  std::string temp;
  const int fd = ops.CreateTemporary(target, identity.exists ? 0600 : identity.mode, &temp);
  if (fd < 0) {
    *refused = "the folder refused a new file";
    return IsRefusal(errno) ? WriteOutcome::kCannotKeep : WriteOutcome::kFailed;
  }
  // Each step in turn, until one fails. A step that keeps the identity names what a refusal of it
  // means; `refusal` keeps that name when such a step was refused.
  bool ok = true;
  const char* refusal = nullptr;
  using Pieces = std::vector<std::string_view>;
  const auto step = [&](bool (*run)(IniFileOps&, int, const Identity&, const Pieces&),
                        const char* refused_means) {
    if (!ok) return;
    ok = run(ops, fd, identity, pieces);
    if (!ok && refused_means != nullptr && IsRefusal(errno)) refusal = refused_means;
  };
  // Each piece as it stands, one after the other: no copy of the whole file is made. An empty
  // file is still one (empty) write, so that a replacement always takes the same steps.
  step(
      [](IniFileOps& o, int f, const Identity&, const Pieces& p) {
        if (p.empty()) return o.Write(f, {});
        return std::all_of(p.begin(), p.end(),
                           [&](std::string_view piece) { return o.Write(f, piece); });
      },
      nullptr);
  if (identity.exists) {
    // The owner first: changing it clears set-id bits that the mode then gives back. Only root
    // may give a file another owner; any user may give it a group of theirs.
    step(
        [](IniFileOps& o, int f, const Identity& id, const Pieces&) {
          const uid_t uid = geteuid() == 0 ? id.status.st_uid : static_cast<uid_t>(-1);
          return o.ChangeOwner(f, uid, id.status.st_gid);
        },
        "the owner or group was refused");
    step([](IniFileOps& o, int f, const Identity& id,
            const Pieces&) { return o.CopyAttributes(f, id.attributes); },
         "an attribute was refused");
    step([](IniFileOps& o, int f, const Identity& id,
            const Pieces&) { return o.CopyPermissions(f, id.mode); },
         nullptr);
  }
  step([](IniFileOps& o, int f, const Identity&, const Pieces&) { return o.Sync(f); }, nullptr);
  ok = ops.Close(fd) && ok;
  // The name must still be the file that was read (or still be free, for a new file): a name
  // swapped meanwhile, for a link or another file, is left as it is and the write fails.
  ok = ok && (!check_name || ops.StillNames(target, identity.exists ? &identity.status : nullptr));
  if (ok && !ops.Rename(target, temp)) {
    ok = false;
    if (IsRefusal(errno)) refusal = "the folder refused the rename";
  }
  if (!ok) {
    ops.Remove(target, temp);
    if (refusal == nullptr) return WriteOutcome::kFailed;
    *refused = refusal;
    return WriteOutcome::kCannotKeep;
  }
  return ops.SyncFolder(target) ? WriteOutcome::kWritten : WriteOutcome::kUnflushed;
}

}  // namespace morvale::posix
