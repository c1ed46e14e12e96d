// The copies of a folder that Windows' file virtualization keeps: for user U and folder
// "C:\Program Files (x86)\Vanteo\system" the copy is U's %LOCALAPPDATA% (by default
// "<profile>\AppData\Local") + "\VirtualStore\Program Files (x86)\Vanteo\system".
#include "platform/win32/virtual_store_win32.h"

#include <windows.h>
// The shell and profile functions need the types of windows.h.
#include <shlobj.h>
#include <userenv.h>

#include <utility>
#include <vector>

namespace morvale {

namespace {

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string FromWide(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

bool IsLetter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

constexpr char16_t kVirtualStore[] = u"\\VirtualStore\\";
// Where a profile keeps its local application data unless the user moved it.
constexpr char16_t kProfileLocalAppData[] = u"\\AppData\\Local";

// The folders directly in `folder`, in the order FindNextFileW gives them, leaving out "." and
// ".." and the links among them (a profiles folder holds junctions such as "All Users" and
// "Default User" that lead to folders listed under their own names). None when it cannot be
// listed.
std::vector<std::u16string> SubFolders(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  const std::u16string pattern = folder + u"\\*";
  HANDLE find =
      FindFirstFileExW(Wide(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name = FromWide(data.cFileName);
    if (name == u"." || name == u"..") continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

std::u16string WithoutTrailingSeparator(std::u16string path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

class Win32VirtualStore : public VirtualStore {
 public:
  explicit Win32VirtualStore(VirtualStoreQueries queries) : queries_(std::move(queries)) {}

  std::vector<CopyFolder> CopiesOf(const std::u16string& folder) override {
    std::vector<CopyFolder> copies;
    // Only a path that starts with a drive letter, a colon and a separator has a copy; the copy's
    // path is the rest ("\\?\C:\..." and UNC paths have none).
    if (folder.size() < 4 || !IsLetter(folder[0]) || folder[1] != u':' || folder[2] != u'\\') {
      return copies;
    }
    if (queries_.network_drive(folder.substr(0, 3))) return copies;
    const std::u16string rest = folder.substr(3);
    if (queries_.virtualised()) {
      const std::u16string own = WithoutTrailingSeparator(queries_.local_app_data());
      if (!own.empty()) copies.push_back({own + kVirtualStore + rest, true});
      return copies;
    }
    const std::u16string profiles = WithoutTrailingSeparator(queries_.profiles_folder());
    if (profiles.empty()) return copies;
    for (const std::u16string& profile : SubFolders(profiles)) {
      copies.push_back(
          {profiles + u"\\" + profile + kProfileLocalAppData + kVirtualStore + rest, false});
    }
    return copies;
  }

 private:
  VirtualStoreQueries queries_;
};

bool TokenVirtualised() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD enabled = 0;
  DWORD length = 0;
  const BOOL asked =
      GetTokenInformation(token, TokenVirtualizationEnabled, &enabled, sizeof(enabled), &length);
  CloseHandle(token);
  return asked && length == sizeof(enabled) && enabled != 0;
}

std::u16string ProfilesFolder() {
  DWORD size = 0;
  GetProfilesDirectoryW(nullptr, &size);
  if (size == 0) return {};
  std::vector<wchar_t> buffer(size + 1);
  if (!GetProfilesDirectoryW(buffer.data(), &size)) return {};
  return FromWide(buffer.data());
}

std::u16string LocalAppData() {
  wchar_t buffer[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
    return {};
  }
  return FromWide(buffer);
}

bool NetworkDrive(const std::u16string& root) { return GetDriveTypeW(Wide(root)) == DRIVE_REMOTE; }

}  // namespace

VirtualStoreQueries SystemVirtualStoreQueries() {
  return {TokenVirtualised, ProfilesFolder, LocalAppData, NetworkDrive};
}

std::unique_ptr<VirtualStore> CreateVirtualStore(VirtualStoreQueries queries) {
  return std::make_unique<Win32VirtualStore>(std::move(queries));
}

std::unique_ptr<VirtualStore> CreateVirtualStore() {
  return CreateVirtualStore(SystemVirtualStoreQueries());
}

}  // namespace morvale
