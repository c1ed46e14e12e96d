// The five private-profile functions on Linux: our own INI engine (ini_*), which reads and writes
// INI files as Windows' kernel32 does. Each call reads the file afresh; nothing is cached.
#include <string_view>
#include <vector>

#include "ini/bytes.h"
#include "ini/edit.h"
#include "ini/read.h"
#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"

namespace morvale::platform {

namespace {

ini::IniFile Load(const char* file_name) {
  return ini::LoadIniFile(ini::CurrentIniFileOps(), ini::NativeFileName(file_name));
}

template <typename Fn>
int32_t Edit(const char* file_name, Fn&& make_edit) {
  return ini::EditIniFile(ini::CurrentIniFileOps(), ini::NativeFileName(file_name), make_edit);
}

// The entries of a NUL-separated list, up to its first empty entry.
std::vector<std::string_view> ListEntries(const char* list) {
  std::vector<std::string_view> entries;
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
  if (lpAppName == nullptr) return lpKeyName == nullptr && lpString == nullptr ? 1 : 0;
  if (lpKeyName == nullptr) {
    return Edit(lpFileName,
                [&](std::string_view text) { return ini::DeleteSection(text, lpAppName); });
  }
  if (lpString == nullptr) {
    return Edit(lpFileName,
                [&](std::string_view text) { return ini::DeleteKey(text, lpAppName, lpKeyName); });
  }
  return Edit(lpFileName, [&](std::string_view text) {
    return ini::SetValue(text, lpAppName, lpKeyName, lpString);
  });
}

// A missing file, section or key, or an empty value, gives nDefault; a value without digits 0.
uint32_t GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, int32_t nDefault,
                               const char* lpFileName) {
  const auto fallback = static_cast<uint32_t>(nDefault);
  if (lpAppName == nullptr || lpKeyName == nullptr) return fallback;
  const ini::IniFile file = Load(lpFileName);
  const auto value = ini::FindValue(file.text(), lpAppName, lpKeyName);
  if (!value || value->empty()) return fallback;
  return ini::ParseInt(*value);
}

// A null section lists the section names, a null key the section's key names; otherwise the value.
// The default (null: "", trailing spaces cut) when the file, section or key is missing, also for a
// key list of a missing section.
uint32_t GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                  const char* lpDefault, char* lpReturnedString, uint32_t nSize,
                                  const char* lpFileName) {
  if (nSize == 0 || lpReturnedString == nullptr) return 0;
  const ini::IniFile file = Load(lpFileName);
  if (lpAppName == nullptr) return ini::ListSectionNames(file.text(), lpReturnedString, nSize);
  if (lpKeyName == nullptr) {
    const auto count = ini::ListKeyNames(file.text(), lpAppName, lpReturnedString, nSize);
    if (count) return *count;
  } else if (const auto value = ini::FindValue(file.text(), lpAppName, lpKeyName)) {
    return ini::CopyString(*value, lpReturnedString, nSize);
  }
  return ini::CopyString(ini::TrimTrailingSpaces(lpDefault != nullptr ? lpDefault : ""),
                         lpReturnedString, nSize);
}

// A null section gives 0 and leaves the buffer alone.
uint32_t GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, uint32_t nSize,
                                   const char* lpFileName) {
  if (nSize == 0 || lpReturnedString == nullptr || lpAppName == nullptr) return 0;
  const ini::IniFile file = Load(lpFileName);
  return ini::ListSection(file.text(), lpAppName, lpReturnedString, nSize);
}

// A null list deletes the section; a null section succeeds only with a null list too (a flush).
int32_t WritePrivateProfileSectionA(const char* lpAppName, const char* lpString,
                                    const char* lpFileName) {
  if (lpAppName == nullptr) return lpString == nullptr ? 1 : 0;
  if (lpString == nullptr) {
    return Edit(lpFileName,
                [&](std::string_view text) { return ini::DeleteSection(text, lpAppName); });
  }
  const std::vector<std::string_view> entries = ListEntries(lpString);
  return Edit(lpFileName,
              [&](std::string_view text) { return ini::ReplaceSection(text, lpAppName, entries); });
}

}  // namespace morvale::platform
