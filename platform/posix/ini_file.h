// The file layer of the INI engine: each call reads the file afresh (there is no cache) and a write
// replaces the file whole and durably, so that a crash at any instant leaves the old file or the
// new one. All OS steps go through IniFileOps.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ini/edit.h"
#include "platform/posix/ini_file_ops.h"

namespace morvale::ini {

// One INI file as read: its bytes and the code page 932 text that the pure layer works on.
struct IniFile {
  ReadResult state = ReadResult::kMissing;
  FileBytes bytes;   // the file as it is on disk
  std::string ansi;  // the code page 932 view of a UTF-16LE file
  bool utf16 = false;
  struct stat status = {};  // valid when state is kOk

  std::string_view text() const { return utf16 ? std::string_view(ansi) : bytes.view(); }
};

// A file name as the private-profile functions take it (code page 932, Windows form) as a native
// path: decoded first, then each backslash made a slash, so that a second byte 0x5C (ソ, 表) stays
// part of its character. A relative name stays relative to the current folder. Null gives "".
std::string NativeFileName(const char* file_name);

// Reads `path` whole. A missing file, or one that is not a regular file or cannot be read, gives
// no text (state says which).
IniFile LoadIniFile(IniFileOps& ops, const std::string& path);

// Makes the edit that `make_edit` returns for the file's text and writes the result. Returns 1 when
// the file holds the result: also when the edit changes nothing, in which case the file is not
// touched (and a missing file is not created). Returns 0, leaving the file as it was and no
// temporary file behind, when `path` is empty, the file is read-only (no write permission bit, even
// for root, or not writable by this process), not a regular file, cannot be read, its folder is
// missing, or any step of the write fails. A symbolic link stays a link: the file it names is
// replaced.
int32_t EditIniFile(IniFileOps& ops, const std::string& path,
                    const std::function<Edit(std::string_view text)>& make_edit);

}  // namespace morvale::ini
