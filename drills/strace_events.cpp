#include "drills/strace_events.h"

#include <cstdlib>
#include <map>
#include <optional>

#include "testing/hex.h"

namespace morvale::drills {

namespace {

// A quoted strace string ("\x41\x0a", plain characters and the usual escapes); nullopt when it is
// not one or was cut short (a trailing "...").
std::optional<std::string> Unquote(std::string_view arg) {
  if (arg.size() < 2 || arg.front() != '"') return std::nullopt;
  const size_t close = arg.rfind('"');
  if (close == 0 || arg.substr(close + 1) == "...") return std::nullopt;
  std::string out;
  for (size_t i = 1; i < close; ++i) {
    if (arg[i] != '\\') {
      out += arg[i];
      continue;
    }
    const char c = arg[++i];
    if (c == 'x' && i + 2 < close + 1) {
      out += static_cast<char>(testing::HexDigitValue(arg[i + 1]) * 16 +
                               testing::HexDigitValue(arg[i + 2]));
      i += 2;
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'r') {
      out += '\r';
    } else {
      out += c;  // \\ and \"
    }
  }
  return out;
}

// The arguments between the parentheses, split at top-level commas.
std::vector<std::string_view> SplitArguments(std::string_view args) {
  std::vector<std::string_view> out;
  size_t start = 0;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[' || c == '{' || c == '(') {
      ++depth;
    } else if (c == ']' || c == '}' || c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(args.substr(start, i - start));
      start = i + 2;  // ", "
    }
  }
  if (start < args.size()) out.push_back(args.substr(start));
  return out;
}

int64_t Number(std::string_view text) {
  return std::strtoll(std::string(text).c_str(), nullptr, 0);
}

struct Call {
  std::string_view name;
  std::vector<std::string_view> args;
  int64_t result = -1;
};

// One line "PID name(args) = result"; nullopt for lines of another shape (signals, exits,
// interrupted calls).
std::optional<Call> ParseLine(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  while (at < line.size() && line[at] == ' ') ++at;
  const size_t open = line.find('(', at);
  const size_t equals = line.rfind(" = ");  // strace pads short calls before it
  const size_t close = equals == std::string_view::npos ? equals : line.rfind(')', equals);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  Call call;
  call.name = line.substr(at, open - at);
  call.args = SplitArguments(line.substr(open + 1, close - open - 1));
  const std::string_view result = line.substr(equals + 3);
  if (result.empty() || result[0] == '?') return std::nullopt;
  call.result = Number(result);
  return call;
}

}  // namespace

Recording ParseRecording(std::string_view text) {
  Recording rec;
  // The path each open descriptor was opened by, so that a name given relative to a folder's
  // descriptor (openat, renameat, unlinkat) is known by its whole path.
  std::map<int, std::string> opened;
  const auto resolve = [&](std::string_view dir_arg, const std::string& name) {
    if (name.starts_with('/') || dir_arg.starts_with("AT_FDCWD")) return name;
    const auto it = opened.find(static_cast<int>(Number(dir_arg)));
    if (it == opened.end()) return name;
    if (name == "." || name.empty()) return it->second;
    return it->second + "/" + name;
  };
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const std::optional<Call> call = ParseLine(line);
    if (!call || call->result < 0) continue;
    const auto& a = call->args;
    SysEvent e;
    e.line = number;
    const auto path_arg = [&](size_t i) -> std::optional<std::string> {
      if (i >= a.size()) return std::nullopt;
      return Unquote(a[i]);
    };
    const auto cut = [&] {
      if (rec.error.empty())
        rec.error = "line " + std::to_string(number) + ": a string was cut short";
    };
    const std::string_view name = call->name;
    if (name == "open" || name == "openat" || name == "openat2") {
      const size_t p = name == "open" ? 0 : 1;
      const auto path = path_arg(p);
      if (!path || a.size() <= p + 1) continue;
      const std::string_view flags = a[p + 1];  // openat2: the open_how, flags among its fields
      e.sys = Sys::kOpen;
      e.path = p == 0 ? *path : resolve(a[0], *path);
      e.fd = static_cast<int>(call->result);
      opened[e.fd] = e.path;
      e.create = flags.find("O_CREAT") != std::string_view::npos;
      e.truncate = flags.find("O_TRUNC") != std::string_view::npos;
      e.directory = flags.find("O_DIRECTORY") != std::string_view::npos;
      e.writable = flags.find("O_WRONLY") != std::string_view::npos ||
                   flags.find("O_RDWR") != std::string_view::npos;
    } else if ((name == "write" || name == "pwrite64") && a.size() >= 3) {
      const auto data = Unquote(a[1]);
      if (!data) {
        cut();
        continue;
      }
      e.sys = name == "write" ? Sys::kWrite : Sys::kPwrite;
      e.fd = static_cast<int>(Number(a[0]));
      e.data = data->substr(0, static_cast<size_t>(call->result));
      if (e.fd == 2 && e.data.rfind("@root ", 0) == 0) {
        rec.root = e.data.substr(6, e.data.find('\n') - 6);
        continue;
      }
      if (e.sys == Sys::kPwrite && a.size() >= 4) e.offset = Number(a[3]);
    } else if (name == "ftruncate" && a.size() >= 2) {
      e.sys = Sys::kTruncate;
      e.fd = static_cast<int>(Number(a[0]));
      e.length = Number(a[1]);
    } else if (name == "fallocate" && a.size() >= 4) {
      e.sys = Sys::kAllocate;
      e.fd = static_cast<int>(Number(a[0]));
      e.keep_size = a[1].find("FALLOC_FL_KEEP_SIZE") != std::string_view::npos;
      e.offset = Number(a[2]);
      e.length = Number(a[3]);
    } else if (name == "fsync" || name == "fdatasync") {
      e.sys = name == "fsync" ? Sys::kFsync : Sys::kFdatasync;
      e.fd = static_cast<int>(Number(a[0]));
    } else if (name == "close") {
      e.sys = Sys::kClose;
      e.fd = static_cast<int>(Number(a[0]));
      opened.erase(e.fd);
    } else if (name == "flock" && a.size() >= 2) {
      if (a[1].find("LOCK_EX") == std::string_view::npos) continue;
      e.sys = Sys::kLock;
      e.fd = static_cast<int>(Number(a[0]));
    } else if (name == "rename" || name == "renameat" || name == "renameat2" || name == "link" ||
               name == "linkat") {
      const bool at = name.ends_with("at") || name == "renameat2";
      const auto from = path_arg(at ? 1 : 0), to = path_arg(at ? 3 : 1);
      if (!from || !to) continue;
      e.sys = name.starts_with("rename") ? Sys::kRename : Sys::kLink;
      e.path = at ? resolve(a[0], *from) : *from;
      e.path2 = at ? resolve(a[2], *to) : *to;
    } else if (name == "unlink" || name == "unlinkat") {
      const auto path = path_arg(name == "unlink" ? 0 : 1);
      if (!path) continue;
      e.sys = Sys::kUnlink;
      e.path = name == "unlink" ? *path : resolve(a[0], *path);
    } else {
      continue;
    }
    rec.events.push_back(std::move(e));
  }
  if (rec.root.empty() && rec.error.empty()) rec.error = "no @root line from the subject";
  return rec;
}

}  // namespace morvale::drills
