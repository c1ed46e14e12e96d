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

class cPrivateProfile;
class RegExp;

// What one change of a file may add to it at most: the section header and both keys with their
// line ends ("[Unit]\r\n" 8, "ExciseTax=1.10\r\n" 16, "OldExciseTax=1.08\r\n" 19 bytes, and a line
// end before the header where the file lacks one: 45), twice over for a UTF-16 file, rounded up.
inline constexpr uint64_t kChangeAddsAtMost = 128;
// Room kept free beyond the file's new size: a file system allocates whole clusters (up to 64 KB
// on NTFS and FAT volumes) and a replacing write needs a folder entry and blocks of its own.
inline constexpr uint64_t kRoomMargin = uint64_t{64} * 1024;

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
  // The `system` folder found beside the program (any case of the name), without a trailing
  // backslash; empty when there is none.
  const std::u16string& strSystemFolder() const { return strSystemFolder_; }
  // The full paths of the system files found in other copies of the system folder that the
  // process must write by their own paths (Windows' VirtualStore copies of every user, where the
  // process itself is not virtualised), changed after the files of strSystemFiles().
  const std::vector<std::u16string>& strCopyFiles() const { return strCopyFiles_; }

  // Puts a backslash before each regular-expression metacharacter of \ $ ( ) * + . [ ? ^ { |.
  static std::u16string EscapeRegExp(std::u16string strText);

 private:
  bool FindSystemFiles(std::u16string strPattern);
  // Adds the matching names of the system folder's copies (platform/virtual_store.h) to
  // strSystemFiles_ (a name found only in the process's own copy, written through the real folder)
  // or to strCopyFiles_; true when any matched.
  bool FindCopies(RegExp& regex, bool system_pattern);
  // Writes the new tax rate into the file at `path` after checking that its name can reach the
  // platform and that its volume has room; errors name it as `shown_name`.
  void ChangeFile(cPrivateProfile& profile, const std::u16string& path,
                  const std::u16string& shown_name);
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
  std::u16string strSystemFolder_;
  std::vector<std::u16string> strCopyFiles_;
  bool unloaded_ = false;
};

}  // namespace morvale
