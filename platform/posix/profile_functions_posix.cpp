// The five private-profile functions on Linux: our own INI engine (the file layer of ini_file.h
// over the pure layer of ini/), which reads and writes INI files as Windows' kernel32 does. Each
// call reads the file afresh; nothing is cached. No exception leaves them: a call that fails inside
// (memory that cannot be had, say) returns what the function returns when it cannot read the file,
// a write 0 and a read its default.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/bytes.h"
#include "ini/edit.h"
#include "ini/read.h"
#include "ini/value_search.h"
#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"

namespace morvale::platform {

namespace {

// The file whole, or, with `until`, only as far as the value it follows needs.
posix::IniFile Load(const char* file_name, ini::ValueSearch* until) {
  const std::string path = posix::NativeFileName(file_name);
  if (until != nullptr) return posix::LoadIniFileUntil(posix::CurrentIniFileOps(), path, *until);
  return posix::LoadIniFile(posix::CurrentIniFileOps(), path);
}

// make_edit(text, names) for the file's text and, for a UTF-16LE file, the units behind it.
// 0 when anything inside fails: the file then holds what it held (a write changes the file only
// in its last steps, which report their failures rather than throw).
template <typename Fn>
int32_t Edit(const char* file_name, Fn&& make_edit) noexcept {
  posix::ClearWriteReport();
  try {
    return posix::EditIniFile(posix::CurrentIniFileOps(), posix::NativeFileName(file_name),
                              make_edit);
  } catch (...) {
    posix::ClearWriteReport();  // what was reported before the throw is not why the call failed
    return 0;
  }
}

// read(file) for the file that `file_name` names; when that fails inside, read(nothing): the
// answer for a file that cannot be read.
template <typename Fn>
uint32_t Read(const char* file_name, Fn&& read, ini::ValueSearch* until = nullptr) noexcept {
  try {
    return read(Load(file_name, until));
  } catch (...) {
    try {
      return read(posix::IniFile{});
    } catch (...) {
      return 0;
    }
  }
}

// The value of key `key` in section `section` of `file`, read as far as `until` needed: what it
// found, or, when the file was read to its end unsettled, a search of the whole.
std::optional<std::string_view> ValueIn(const posix::IniFile& file, const char* section,
                                        const char* key, const ini::ValueSearch& until) {
  if (file.state == posix::ReadResult::kOk && until.settled()) return until.Value(file.text());
  return ini::FindValue(file.text(), section, key, file.names());
}

// The entries of a NUL-separated list, up to its first empty entry.
std::vector<std::string_view> ListEntries(const char* list) {
  // Counted first: grown by doubling, the vector of a long list would leave its earlier buffers
  // behind in the heap.
  size_t count = 0;
  for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) ++count;
  std::vector<std::string_view> entries;
  entries.reserve(count);
  for (std::string_view entry = list; !entry.empty(); entry = list) {
    entries.push_back(entry);
    list += entry.size() + 1;
  }
  return entries;
}

}  // namespace

// A null section succeeds only as the flush request (key and value null too): there is no cache,
// so there is nothing to flush. A null key deletes the section, a null value the key.
int32_t WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                   const char* lpString, const char* lpFileName) {
  posix::ClearWriteReport();
  if (lpAppName == nullptr) return lpKeyName == nullptr && lpString == nullptr ? 1 : 0;
  if (lpKeyName == nullptr) {
    return Edit(lpFileName, [&](std::string_view text, const ini::Utf16Names* names) {
      return ini::DeleteSection(text, lpAppName, names);
    });
  }
  if (lpString == nullptr) {
    return Edit(lpFileName, [&](std::string_view text, const ini::Utf16Names* names) {
      return ini::DeleteKey(text, lpAppName, lpKeyName, names);
    });
  }
  return Edit(lpFileName, [&](std::string_view text, const ini::Utf16Names* names) {
    return ini::SetValue(text, lpAppName, lpKeyName, lpString, names);
  });
}

// A missing file, section or key, or an empty value, gives nDefault; a value without digits 0.
uint32_t GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, int32_t nDefault,
                               const char* lpFileName) {
  const auto fallback = static_cast<uint32_t>(nDefault);
  if (lpAppName == nullptr || lpKeyName == nullptr) return fallback;
  ini::ValueSearch until(lpAppName, lpKeyName);
  return Read(
      lpFileName,
      [&](const posix::IniFile& file) {
        const auto value = ValueIn(file, lpAppName, lpKeyName, until);
        if (!value || value->empty()) return fallback;
        return ini::ParseInt(*value);
      },
      &until);
}

// A null section lists the section names, a null key the section's key names; otherwise the value.
// The default (null: "", trailing spaces cut) when the file, section or key is missing, also for a
// key list of a missing section.
uint32_t GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                  const char* lpDefault, char* lpReturnedString, uint32_t nSize,
                                  const char* lpFileName) {
  if (nSize == 0 || lpReturnedString == nullptr) return 0;
  // A value needs the file only as far as its line, or the end of its section.
  std::optional<ini::ValueSearch> until;
  if (lpAppName != nullptr && lpKeyName != nullptr) until.emplace(lpAppName, lpKeyName);
  return Read(
      lpFileName,
      [&](const posix::IniFile& file) {
        if (lpAppName == nullptr)
          return ini::ListSectionNames(file.text(), lpReturnedString, nSize);
        if (lpKeyName == nullptr) {
          const auto count =
              ini::ListKeyNames(file.text(), lpAppName, lpReturnedString, nSize, file.names());
          if (count) return *count;
        } else if (const auto value = ValueIn(file, lpAppName, lpKeyName, *until)) {
          return ini::CopyString(*value, lpReturnedString, nSize);
        }
        return ini::CopyString(ini::TrimTrailingSpaces(lpDefault != nullptr ? lpDefault : ""),
                               lpReturnedString, nSize);
      },
      until ? &*until : nullptr);
}

// A null section gives 0 and leaves the buffer alone.
uint32_t GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, uint32_t nSize,
                                   const char* lpFileName) {
  if (nSize == 0 || lpReturnedString == nullptr || lpAppName == nullptr) return 0;
  // The section needs the file only as far as the next header.
  ini::ValueSearch until = ini::ValueSearch::ForSection(lpAppName);
  return Read(
      lpFileName,
      [&](const posix::IniFile& file) {
        if (file.state == posix::ReadResult::kOk && until.settled() && until.has_section()) {
          return ini::ListSectionBody(file.text(), until.body_begin(), until.body_end(),
                                      lpReturnedString, nSize);
        }
        return ini::ListSection(file.text(), lpAppName, lpReturnedString, nSize, file.names());
      },
      &until);
}

// A null list deletes the section; a null section succeeds only with a null list too (a flush).
int32_t WritePrivateProfileSectionA(const char* lpAppName, const char* lpString,
                                    const char* lpFileName) {
  posix::ClearWriteReport();
  if (lpAppName == nullptr) return lpString == nullptr ? 1 : 0;
  if (lpString == nullptr) {
    return Edit(lpFileName, [&](std::string_view text, const ini::Utf16Names* names) {
      return ini::DeleteSection(text, lpAppName, names);
    });
  }
  try {
    const std::vector<std::string_view> entries = ListEntries(lpString);
    return Edit(lpFileName, [&](std::string_view text, const ini::Utf16Names* names) {
      return ini::ReplaceSection(text, lpAppName, entries, names);
    });
  } catch (...) {
    posix::ClearWriteReport();
    return 0;
  }
}

}  // namespace morvale::platform
