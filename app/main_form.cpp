#include "app/main_form.h"

#include <string>

#include "app/texts.h"
#include "pathutil/shlwvb.h"
#include "platform/regexp.h"
#include "platform/runtime_error.h"
#include "platform/utf.h"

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
      ShowMsgBox(services_, FromUtf8(std::to_string(e.number())) + u"\r\n" + e.description(),
                 kMbCritical, std::u16string(texts::kStartupCaption));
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

  bool result = false;
  for (const File& file : folder->Files()) {
    if (regex.Test(file.Name())) {
      strSystemFiles_.push_back(file.Name());
      result = true;
    }
  }
  return result;
}

std::u16string fMain::EscapeRegExp(std::u16string strText) {
  static constexpr char16_t kMetacharacters[] = u"\\$()*+.[?^{|";
  // The twelve replacements run one after another; the backslash goes first, so the backslashes the
  // later ones add are not doubled. One pass that escapes each listed character gives the same text.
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

void fMain::Command1_Click() {}

bool fMain::ChangeTaxRate() { return false; }

}  // namespace morvale
