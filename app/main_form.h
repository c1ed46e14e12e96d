// fMain: the program's one window as logic. The load step finds the system files beside the
// program; the button's click runs the tax-rate change. The window and the message boxes are
// reached through their interfaces, so the front ends (GTK, Win32) and the tests' fakes are
// interchangeable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/form_window.h"
#include "platform/platform_services.h"

namespace morvale {

// The system-file pattern: a case-insensitive search for names ending in "sysdat", up to two ASCII
// digits and ".ini".
inline constexpr char16_t kSystemFilePattern[] = u"(?:b_|t_)?(sysdat\\d{0,2}\\.ini)$";

class fMain {
 public:
  // `app_folder` is the folder of the running program in Windows form, with or without a trailing
  // backslash. `services` and `window` must outlive the form.
  fMain(const PlatformServices& services, FormWindow& window, std::u16string app_folder);
  ~fMain();

  // The load step. On success the label is set and the window may be shown; otherwise the start-up
  // error has been shown and Unloaded() is true.
  void Form_Load();
  // The click of Command1: confirmation, then the change run.
  void Command1_Click();

  // True once the load step ended the program; the window must then never be shown.
  bool Unloaded() const { return unloaded_; }
  // The process exit status: 1 after a start-up error, 0 otherwise.
  int ExitStatus() const { return unloaded_ ? 1 : 0; }

  const std::u16string& strAppPath() const { return strAppPath_; }
  const std::vector<std::u16string>& strSystemFiles() const { return strSystemFiles_; }

  // Puts a backslash before each regular-expression metacharacter of \ $ ( ) * + . [ ? ^ { |.
  static std::u16string EscapeRegExp(std::u16string strText);

 private:
  bool FindSystemFiles(std::u16string strPattern);
  // Writes the new tax rate into every listed file that still exists. On an error it shows the
  // error box and returns false; the files before the failing one keep their new values.
  bool ChangeTaxRate();
  void ShowRunError(int32_t number, const std::u16string& description);
  void Unload();

  const PlatformServices& services_;
  FormWindow& window_;
  std::u16string app_folder_;
  std::unique_ptr<FileSystem> objFso_;
  std::u16string strAppPath_;
  std::vector<std::u16string> strSystemFiles_;
  bool unloaded_ = false;
};

}  // namespace morvale
