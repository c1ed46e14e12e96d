#include "drills/crash_states.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "drills/drill_files.h"

namespace morvale::drills {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kMaxDirtyPages = 10;  // 2^10 page choices per file at most: small fixtures only

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Inode {
  std::string durable, current;
  std::set<size_t> dirty;  // pages written since the last flush
};

// One change of a folder's entries: `set` names `inode` (unless empty), `remove` goes (unless
// empty). A rename is both at once.
struct FolderOp {
  std::string set;
  int inode = -1;
  std::string remove;
};

struct Descriptor {
  int inode = -1;      // a file, or
  std::string folder;  // a folder
  int64_t offset = 0;
};

using Entries = std::map<std::string, int>;  // path -> inode

void ApplyOp(const FolderOp& op, Entries* entries) {
  if (!op.remove.empty()) entries->erase(op.remove);
  if (!op.set.empty()) (*entries)[op.set] = op.inode;
}

// The disk as the model sees it: what is durable and what is only in the page cache.
class Disk {
 public:
  explicit Disk(std::string root) : root_(std::move(root) + "/") {}

  void Apply(const SysEvent& e) {
    switch (e.sys) {
      case Sys::kOpen:
        Open(e);
        break;
      case Sys::kWrite:
      case Sys::kPwrite:
        if (Inode* inode = FileOf(e.fd)) {
          Descriptor& d = fds_[e.fd];
          const int64_t at = e.sys == Sys::kWrite ? d.offset : e.offset;
          WriteAt(*inode, static_cast<size_t>(at), e.data);
          if (e.sys == Sys::kWrite) d.offset += static_cast<int64_t>(e.data.size());
        }
        break;
      case Sys::kTruncate:
        if (Inode* inode = FileOf(e.fd)) Resize(*inode, static_cast<size_t>(e.length));
        break;
      case Sys::kAllocate:
        // Reserved room beyond the end (FALLOC_FL_KEEP_SIZE) changes no byte and no length.
        if (Inode* inode = e.keep_size ? nullptr : FileOf(e.fd)) {
          const size_t end = static_cast<size_t>(e.offset + e.length);
          if (end > inode->current.size()) Resize(*inode, end);
        }
        break;
      case Sys::kFsync:
      case Sys::kFdatasync:
        if (Inode* inode = FileOf(e.fd)) {
          inode->durable = inode->current;
          inode->dirty.clear();
        } else if (const auto it = fds_.find(e.fd);
                   it != fds_.end() && !it->second.folder.empty()) {
          Entries& entries = durable_[it->second.folder];
          for (const FolderOp& op : pending_[it->second.folder]) ApplyOp(op, &entries);
          pending_[it->second.folder].clear();
        }
        break;
      case Sys::kRename:
      case Sys::kLink:
        if (Tracked(e.path) && current_.count(e.path) != 0) {
          const int inode = current_[e.path];
          FolderOp op{e.path2, inode, e.sys == Sys::kRename ? e.path : ""};
          ApplyOp(op, &current_);
          pending_[FolderOf(e.path2)].push_back(op);
        }
        break;
      case Sys::kUnlink:
        if (Tracked(e.path) && current_.count(e.path) != 0) {
          FolderOp op{"", -1, e.path};
          ApplyOp(op, &current_);
          pending_[FolderOf(e.path)].push_back(op);
        }
        break;
      case Sys::kClose:
        fds_.erase(e.fd);
        break;
      case Sys::kLock:
        break;
    }
  }

  bool Tracked(const std::string& path) const { return path.rfind(root_, 0) == 0; }
  const Entries& current() const { return current_; }
  const Inode& inode(int id) const { return inodes_.at(id); }
  bool IsFolder(int fd) const {
    const auto it = fds_.find(fd);
    return it != fds_.end() && !it->second.folder.empty();
  }
  // The file a descriptor names (-1 when none is tracked).
  int InodeOf(int fd) const {
    const auto it = fds_.find(fd);
    return it == fds_.end() ? -1 : it->second.inode;
  }
  std::optional<std::string> CurrentBytes(const std::string& path) const {
    const auto it = current_.find(path);
    if (it == current_.end()) return std::nullopt;
    return inodes_.at(it->second).current;
  }

  // Every entry state `folder` may have after a crash now: the durable entries with any first few
  // of the pending changes.
  std::vector<Entries> FolderStates(const std::string& folder) const {
    Entries entries;
    if (const auto it = durable_.find(folder); it != durable_.end()) entries = it->second;
    std::vector<Entries> states{entries};
    if (const auto it = pending_.find(folder); it != pending_.end()) {
      for (const FolderOp& op : it->second) {
        ApplyOp(op, &entries);
        states.push_back(entries);
      }
    }
    return states;
  }

  // Every content the file may have after a crash now.
  std::vector<std::string> Contents(int id) const {
    const Inode& f = inodes_.at(id);
    std::vector<size_t> pages(f.dirty.begin(), f.dirty.end());
    if (pages.size() > kMaxDirtyPages) pages.resize(kMaxDirtyPages);
    std::set<size_t> sizes{f.durable.size(), f.current.size()};
    std::set<std::string> out;
    for (size_t mask = 0; mask < (size_t{1} << pages.size()); ++mask) {
      for (const size_t size : sizes) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
          const auto at = std::find(pages.begin(), pages.end(), i / kPage);
          const bool kept = at != pages.end() && (mask >> (at - pages.begin()) & 1) != 0;
          // A page not written since the last flush is the same in both.
          const std::string& source = kept ? f.current : f.durable;
          if (i < source.size()) bytes[i] = source[i];
        }
        out.insert(std::move(bytes));
      }
    }
    return {out.begin(), out.end()};
  }

 private:
  Inode* FileOf(int fd) {
    const auto it = fds_.find(fd);
    if (it == fds_.end() || it->second.inode < 0) return nullptr;
    return &inodes_[it->second.inode];
  }

  void Open(const SysEvent& e) {
    if (!Tracked(e.path + "/") && !Tracked(e.path)) return;
    if (e.directory) {
      fds_[e.fd] = Descriptor{-1, e.path, 0};
      return;
    }
    int id = -1;
    if (const auto it = current_.find(e.path); it != current_.end()) {
      id = it->second;
      if (e.truncate) Resize(inodes_[id], 0);
    } else if (e.create) {
      id = next_++;
      inodes_[id];
      FolderOp op{e.path, id, ""};
      ApplyOp(op, &current_);
      pending_[FolderOf(e.path)].push_back(op);
    } else {
      return;
    }
    fds_[e.fd] = Descriptor{id, "", 0};
  }

  static void Dirty(Inode& f, size_t begin, size_t end) {
    for (size_t page = begin / kPage; end > begin && page <= (end - 1) / kPage; ++page) {
      f.dirty.insert(page);
    }
  }
  static void WriteAt(Inode& f, size_t at, const std::string& data) {
    if (f.current.size() < at + data.size()) {
      Dirty(f, f.current.size(), at + data.size());
      f.current.resize(at + data.size(), '\0');
    }
    f.current.replace(at, data.size(), data);
    Dirty(f, at, at + data.size());
  }
  static void Resize(Inode& f, size_t size) {
    Dirty(f, std::min(size, f.current.size()), std::max(size, f.current.size()));
    f.current.resize(size, '\0');
  }

  std::string root_;
  std::map<int, Inode> inodes_;
  int next_ = 0;
  Entries current_;
  std::map<std::string, Entries> durable_;
  std::map<std::string, std::vector<FolderOp>> pending_;
  std::map<int, Descriptor> fds_;
};

// One engine write: from the lock to its release.
struct Span {
  size_t begin = 0, end = 0;  // event indexes of the lock and of its release
  std::string target;
  bool in_place = false;
  std::optional<std::string> old_bytes, new_bytes;
};

std::vector<Span> FindSpans(const Recording& rec) {
  Disk disk(rec.root);
  std::vector<Span> spans;
  std::optional<Span> open;
  int lock_fd = -1;
  std::map<std::string, std::optional<std::string>> at_begin;
  for (size_t i = 0; i < rec.events.size(); ++i) {
    const SysEvent& e = rec.events[i];
    if (e.sys == Sys::kLock && disk.IsFolder(e.fd) && !open) {
      open = Span{i, 0, "", false, {}, {}};
      lock_fd = e.fd;
      at_begin.clear();
      for (const auto& [path, id] : disk.current()) at_begin[path] = disk.inode(id).current;
    }
    if (open && open->target.empty()) {
      if (e.sys == Sys::kRename && disk.Tracked(e.path2)) open->target = e.path2;
      if (e.sys == Sys::kOpen && e.writable && !e.create && !e.directory && disk.Tracked(e.path)) {
        open->target = e.path;
        open->in_place = true;
      }
    }
    disk.Apply(e);
    if (open && e.sys == Sys::kClose && e.fd == lock_fd) {
      open->end = i;
      if (!open->target.empty()) {
        const auto it = at_begin.find(open->target);
        if (it != at_begin.end()) open->old_bytes = it->second;
        open->new_bytes = disk.CurrentBytes(open->target);
        spans.push_back(*open);
      }
      open.reset();
    }
  }
  return spans;
}

std::string Describe(const std::optional<std::string>& bytes, const Span& span) {
  if (!bytes) return "missing";
  if (bytes == span.old_bytes) return "the old file";
  if (bytes == span.new_bytes) return "the new file";
  return std::to_string(bytes->size()) + " bytes, neither the old file nor the new one";
}

// A torn state as its length and, page by page, whether it is the old file's (O), the new one's
// (N), both (=, alike in both) or neither (?).
std::string TornKind(const std::string& bytes, const Span& span) {
  const std::string& old_bytes = span.old_bytes.value_or("");
  const std::string& new_bytes = span.new_bytes.value_or("");
  std::string pages;
  for (size_t at = 0; at < bytes.size(); at += kPage) {
    const std::string page = bytes.substr(at, kPage);
    const bool is_old = old_bytes.compare(at, kPage, page) == 0 && at < old_bytes.size();
    const bool is_new = new_bytes.compare(at, kPage, page) == 0 && at < new_bytes.size();
    pages += is_old && is_new ? '=' : is_old ? 'O' : is_new ? 'N' : '?';
  }
  return std::to_string(bytes.size()) + " bytes, pages " + pages;
}

}  // namespace

CrashFigures CheckCrashStates(const Recording& rec,
                              const std::function<bool(std::string_view bytes)>& readable) {
  CrashFigures figures;
  const std::vector<Span> spans = FindSpans(rec);
  figures.writes = spans.size();
  if (spans.empty()) return figures;
  bool state_damaged = false;
  const auto note = [&](std::string text) {
    state_damaged = true;
    if (figures.damage.size() < 8) figures.damage.push_back(std::move(text));
  };
  std::set<std::string> targets, folders;
  for (const Span& s : spans) {
    targets.insert(s.target);
    folders.insert(FolderOf(s.target));
    figures.in_place_writes += s.in_place ? 1 : 0;
    for (const auto& version : {s.old_bytes, s.new_bytes}) {
      if (version && !readable(*version)) note(s.target + ": a version the engine cannot read");
    }
  }
  figures.damaged += state_damaged ? 1 : 0;

  Disk disk(rec.root);
  size_t k = 0;
  for (; k < spans.front().begin; ++k) disk.Apply(rec.events[k]);
  std::set<std::string> names_before;  // what the folders held before the first write
  for (const auto& [path, id] : disk.current()) names_before.insert(path);

  // A crash after events [0, k): k runs from just after the first lock to the end.
  for (; k < rec.events.size(); ++k) {
    disk.Apply(rec.events[k]);
    const size_t applied = k + 1;
    ++figures.points;
    // What each target may be now: the write last started on it, or its first write when none
    // has started yet; and whether that write has returned.
    std::map<std::string, const Span*> current_span;
    std::map<std::string, bool> returned;
    for (const Span& s : spans) {
      if (current_span.count(s.target) == 0 || s.begin < applied) {
        current_span[s.target] = &s;
        returned[s.target] = s.begin < applied && applied > s.end;
      }
    }
    // Every combination of the folders' entry states, then of the targets' contents.
    std::vector<std::vector<Entries>> folder_states;
    folder_states.reserve(folders.size());
    for (const std::string& folder : folders) folder_states.push_back(disk.FolderStates(folder));
    std::vector<size_t> pick(folder_states.size(), 0);
    for (bool more = true; more;) {
      Entries entries;
      for (size_t f = 0; f < pick.size(); ++f) {
        for (const auto& entry : folder_states[f][pick[f]]) entries.insert(entry);
      }
      std::vector<std::string> paths(targets.begin(), targets.end());
      std::vector<std::vector<std::string>> contents;
      for (const std::string& path : paths) {
        const auto it = entries.find(path);
        contents.push_back(it == entries.end() ? std::vector<std::string>{}
                                               : disk.Contents(it->second));
      }
      std::vector<size_t> choice(paths.size(), 0);
      for (bool more_data = true; more_data;) {
        ++figures.states;
        state_damaged = false;
        bool torn = false;
        for (size_t t = 0; t < paths.size(); ++t) {
          const Span& s = *current_span[paths[t]];
          const bool started = s.begin < applied;
          const std::optional<std::string> bytes =
              contents[t].empty() ? std::nullopt
                                  : std::optional<std::string>(contents[t][choice[t]]);
          const bool old_ok = (!started || !returned[paths[t]]) && bytes == s.old_bytes;
          const bool new_ok = started && bytes == s.new_bytes;
          if (old_ok || new_ok) continue;
          if (started && !returned[paths[t]] && s.in_place && bytes) {
            torn = true;
            const std::string kind = TornKind(*bytes, s);
            if (std::find(figures.torn_kinds.begin(), figures.torn_kinds.end(), kind) ==
                figures.torn_kinds.end()) {
              figures.torn_kinds.push_back(kind);
            }
            continue;
          }
          note("after line " + std::to_string(rec.events[k].line) + ": " + NameOf(paths[t]) +
               " is " + Describe(bytes, s) +
               (returned[paths[t]] ? " after its write returned" : " during its write"));
        }
        for (const auto& entry : entries) {
          const std::string& path = entry.first;
          const bool known = targets.count(path) != 0 || names_before.count(path) != 0 ||
                             std::any_of(targets.begin(), targets.end(), [&](const std::string& t) {
                               return IsEngineTemporaryName(NameOf(path), NameOf(t));
                             });
          if (!known) {
            note("after line " + std::to_string(rec.events[k].line) + ": a stray " + NameOf(path));
          }
        }
        figures.torn += torn && !state_damaged ? 1 : 0;
        figures.damaged += state_damaged ? 1 : 0;
        more_data = false;
        for (size_t t = 0; t < choice.size() && !more_data; ++t) {
          if (++choice[t] < contents[t].size()) {
            more_data = true;
          } else {
            choice[t] = 0;
          }
        }
      }
      more = false;
      for (size_t f = 0; f < pick.size() && !more; ++f) {
        if (++pick[f] < folder_states[f].size()) {
          more = true;
        } else {
          pick[f] = 0;
        }
      }
    }
  }
  return figures;
}

}  // namespace morvale::drills
