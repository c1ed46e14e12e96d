#include "app/main_form.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "app/system_file_name.h"
#include "app/texts.h"
#include "pathutil/shlwvb.h"
#include "platform/code_page.h"
#include "platform/profile_functions.h"
#include "platform/virtual_store.h"
#include "profile/private_profile.h"
#include "runtime/regexp.h"
#include "runtime/runtime_error.h"
#include "runtime/text_compare.h"

namespace morvale {

fMain::fMain(const PlatformServices& services, FormWindow& window, std::u16string app_folder)
    : services_(services), window_(window), app_folder_(std::move(app_folder)) {}

fMain::~fMain() = default;

void fMain::Form_Load() {
  objFso_ = services_.make_file_system();
  strAppPath_ = mShlwVB::AddBackslash(app_folder_);

  bool found = false;
  // Windows finds the folder in any case of its name; the POSIX object looks for it so too.
  strSystemFolder_ = objFso_->FindSubFolder(strAppPath_, u"system");
  if (!strSystemFolder_.empty()) {
    try {
      found = FindSystemFiles(kSystemFilePattern);
    } catch (const RuntimeError& e) {
      // The folder is there but could not be listed: say what failed, then end as below.
      ShowMsgBox(services_, NumberAndDescription(e), kMbCritical,
                 std::u16string(texts::kStartupCaption));
      Unload();
      return;
    }
  }
  if (!found) {
    ShowMsgBox(services_, texts::kStartupErrorPrompt, kMbCritical,
               std::u16string(texts::kStartupCaption));
    Unload();
    return;
  }
  window_.SetLabelText(texts::kLabelText);
}

void fMain::Unload() {
  objFso_.reset();
  unloaded_ = true;
}

bool fMain::FindSystemFiles(std::u16string strPattern) {
  const std::unique_ptr<Folder> folder = objFso_->GetFolder(strSystemFolder_);
  RegExp regex;
  regex.Global(true);
  regex.IgnoreCase(true);
  regex.Pattern(std::move(strPattern));

  // The load step's own pattern is tested without the regular-expression engine, with the same
  // answers (system_file_name.h): a system folder may hold many thousands of files.
  const bool system_pattern = regex.Pattern() == kSystemFilePattern;
  bool result = false;
  for (const File& file : folder->Files()) {
    if (system_pattern ? IsSystemFileName(file.Name()) : regex.Test(file.Name())) {
      strSystemFiles_.push_back(file.Name());
      result = true;
    }
  }
  if (FindCopies(regex, system_pattern)) result = true;
  return result;
}

namespace {

bool HoldsName(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::any_of(names.begin(), names.end(), [&name](const std::u16string& listed) {
    return TextEqual(listed, name, CompareMode::kText);
  });
}

}  // namespace

bool fMain::FindCopies(RegExp& regex, bool system_pattern) {
  if (!services_.make_virtual_store) return false;
  const std::unique_ptr<VirtualStore> store = services_.make_virtual_store();
  bool result = false;
  for (const CopyFolder& copy : store->CopiesOf(strSystemFolder_)) {
    if (!objFso_->FolderExists(copy.path)) continue;
    std::vector<File> files;
    try {
      files = objFso_->GetFolder(copy.path)->Files();
    } catch (const RuntimeError&) {
      // Another user's copy that this user may not read is passed over; the process's own copy
      // must be read like the real folder.
      if (copy.through_real_folder) throw;
      continue;
    }
    for (const File& file : files) {
      if (!(system_pattern ? IsSystemFileName(file.Name()) : regex.Test(file.Name()))) continue;
      result = true;
      if (!copy.through_real_folder) {
        strCopyFiles_.push_back(copy.path + u"\\" + file.Name());
      } else if (!HoldsName(strSystemFiles_, file.Name())) {
        // Windows file names are one whatever their case: a name the real folder lists already
        // is that file, which Windows serves from the copy.
        strSystemFiles_.push_back(file.Name());
      }
    }
  }
  return result;
}

std::u16string fMain::EscapeRegExp(std::u16string strText) {
  static constexpr char16_t kMetacharacters[] = u"\\$()*+.[?^{|";
  // The twelve replacements run one after another; the backslash goes first, so the backslashes the
  // later ones add are not doubled. One pass that escapes each listed character gives the same
  // text.
  std::u16string result;
  result.reserve(strText.size() * 2);
  for (char16_t unit : strText) {
    if (std::u16string_view(kMetacharacters).find(unit) != std::u16string_view::npos) {
      result.push_back(u'\\');
    }
    result.push_back(unit);
  }
  return result;
}

void fMain::Command1_Click() {
  const int32_t answer =
      ShowMsgBox(services_, texts::kConfirmPrompt, kMbOkCancel + kMbQuestion + kMbDefaultButton2,
                 std::u16string(texts::kConfirmCaption));
  if (answer == kMbResultCancel) return;

  window_.SetEnabled(false);
  if (ChangeTaxRate()) {
    ShowMsgBox(services_, texts::kSuccessPrompt, kMbInformation,
               std::u16string(texts::kSuccessCaption));
  }
  window_.SetEnabled(true);
}

namespace {

// Writes one value and turns a refused write into an error naming the file (`name`) and the
// system's reason: the platform says so only by its result, and keeps why.
void WriteValue(cPrivateProfile& profile, const std::u16string& name, const std::u16string& key,
                const std::u16string& value) {
  profile.SectionName(u"Unit");
  profile.KeyName(key);
  if (profile.SetStrValue(value) == 0) {
    const uint32_t error = platform::LastWriteError();
    const std::u16string reason = error == 0 ? std::u16string() : platform::SystemErrorText(error);
    throw RuntimeError(kErrPathFileAccess, texts::WriteRefusedDescription(name, reason));
  }
}

}  // namespace

void fMain::ShowRunError(int32_t number, const std::u16string& description) {
  ShowMsgBox(services_, texts::RunErrorPrompt(number, description), kMbExclamation);
}

namespace {

bool SurvivesAnsi(const std::u16string& text) { return FromAnsi(ToAnsi(text)) == text; }

// The names among the parts of `path` that the code page cannot hold, in path order, joined by
// "、": what the user must rename (a profile folder, say), without the rest of the path.
std::u16string UnrepresentableParts(const std::u16string& path) {
  std::u16string parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string::npos) end = path.size();
    const std::u16string part = path.substr(start, end - start);
    if (!SurvivesAnsi(part)) {
      if (!parts.empty()) parts += u"、";
      parts += part;
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace

void fMain::ChangeFile(cPrivateProfile& profile, const std::u16string& path,
                       const std::u16string& shown_name) {
  if (!objFso_->FileExists(path)) return;
  // The platform takes the path in the ANSI code page. A path that does not survive the trip
  // would name another file, so it is never handed over as it is. A folder whose own path the code
  // page cannot hold (a profile named 𠮷田, holding a VirtualStore copy) is reached through its
  // short path, where Windows keeps one made of characters the code page holds: it names the same
  // folder. Only where there is none is the file refused, naming the part the code page cannot
  // hold.
  const size_t separator = path.rfind(u'\\');
  const std::u16string folder = path.substr(0, separator);
  std::u16string written = path;
  if (!SurvivesAnsi(path)) {
    // Only then is the folder looked at, to say which part the code page cannot hold.
    if (!SurvivesAnsi(folder)) {
      const std::u16string short_folder = objFso_->ShortPath(folder);
      if (short_folder.empty() || !SurvivesAnsi(short_folder)) {
        throw RuntimeError(kErrBadFileName,
                           texts::kUnrepresentableFolderDescription + UnrepresentableParts(folder));
      }
      written = short_folder + path.substr(separator);
    }
    if (!SurvivesAnsi(written)) {
      throw RuntimeError(kErrBadFileName, texts::kUnrepresentableNameDescription + shown_name);
    }
  }
  // A write that does not fit may leave the file cut short while the platform reports success
  // (wine's WritePrivateProfileStringA does), so the room for a rewrite of the whole file is
  // there before a byte of it changes.
  const uint64_t needed = objFso_->FileSize(path) + kChangeAddsAtMost + kRoomMargin;
  if (objFso_->FreeSpace(folder) < needed) {
    throw RuntimeError(kErrDiskFull, texts::kNoRoomDescription + shown_name);
  }
  profile.FileName(written);
  WriteValue(profile, shown_name, u"ExciseTax", u"1.10");
  WriteValue(profile, shown_name, u"OldExciseTax", u"1.08");
}

bool fMain::ChangeTaxRate() {
  bool result = false;
  try {
    cPrivateProfile profile;
    // The real files first, then the other copies, each named by its full path.
    for (const std::u16string& name : strSystemFiles_) {
      ChangeFile(profile, strSystemFolder_ + u"\\" + name, name);
    }
    for (const std::u16string& path : strCopyFiles_) {
      ChangeFile(profile, path, objFso_->ShownPath(path));
    }
    result = true;
  } catch (const RuntimeError& e) {
    ShowRunError(e.number(), e.description());
  } catch (const std::bad_alloc&) {
    ShowRunError(kErrOutOfMemory, StandardDescription(kErrOutOfMemory));
  } catch (const std::exception&) {
    ShowRunError(kErrInternal, StandardDescription(kErrInternal));
  }
  return result;
}

}  // namespace morvale
