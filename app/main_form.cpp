#include "app/main_form.h"

#include <exception>
#include <new>
#include <string>

#include "app/system_file_name.h"
#include "app/texts.h"
#include "pathutil/shlwvb.h"
#include "platform/code_page.h"
#include "platform/regexp.h"
#include "platform/runtime_error.h"
#include "profile/private_profile.h"

namespace morvale {

fMain::fMain(const PlatformServices& services, FormWindow& window, std::u16string app_folder)
    : services_(services), window_(window), app_folder_(std::move(app_folder)) {}

fMain::~fMain() = default;

void fMain::Form_Load() {
  objFso_ = services_.make_file_system();
  strAppPath_ = mShlwVB::AddBackslash(app_folder_);

  bool found = false;
  if (objFso_->FolderExists(strAppPath_ + u"system")) {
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
  const std::unique_ptr<Folder> folder = objFso_->GetFolder(strAppPath_ + u"system");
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

// Writes one value and turns a refused write into an error naming the file (`name`, bare): the
// platform says so only by its result.
void WriteValue(cPrivateProfile& profile, const std::u16string& name, const std::u16string& key,
                const std::u16string& value) {
  profile.SectionName(u"Unit");
  profile.KeyName(key);
  if (profile.SetStrValue(value) == 0) {
    throw RuntimeError(kErrPathFileAccess, texts::kWriteRefusedDescription + name);
  }
}

}  // namespace

void fMain::ShowRunError(int32_t number, const std::u16string& description) {
  ShowMsgBox(services_, texts::RunErrorPrompt(number, description), kMbExclamation);
}

bool fMain::ChangeTaxRate() {
  bool result = false;
  try {
    cPrivateProfile profile;
    for (const std::u16string& name : strSystemFiles_) {
      const std::u16string path = strAppPath_ + u"system\\" + name;
      if (!objFso_->FileExists(path)) continue;
      // The platform takes the name in the ANSI code page. A name that does not survive the trip
      // would name another file, so it is refused rather than written.
      if (FromAnsi(ToAnsi(path)) != path) {
        throw RuntimeError(kErrBadFileName, texts::kUnrepresentableNameDescription + name);
      }
      profile.FileName(path);
      WriteValue(profile, name, u"ExciseTax", u"1.10");
      WriteValue(profile, name, u"OldExciseTax", u"1.08");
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
