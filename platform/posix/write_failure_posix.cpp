// LastWriteError and SystemErrorText on Linux, over the file layer's report of its last write.
#include "platform/posix/write_failure_posix.h"

#include <cerrno>
#include <string>

#include "platform/posix/ini_file.h"
#include "platform/profile_functions.h"

namespace morvale {

namespace {

// The Windows error codes of winerror.h.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorWriteProtect = 19;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorDiskFull = 112;

constexpr WindowsErrorText kTexts[] = {
    {kErrorFileNotFound, u"指定されたファイルが見つかりません。"},
    {kErrorPathNotFound, u"指定されたパスが見つかりません。"},
    {kErrorAccessDenied, u"アクセスが拒否されました。"},
    {kErrorWriteProtect, u"メディアは書き込み禁止になっています。"},
    {kErrorSharingViolation, u"プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
    {kErrorLockViolation,
     u"プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています。"},
    {kErrorDiskFull, u"ディスクに十分な空き領域がありません。"},
};

}  // namespace

std::span<const WindowsErrorText> WindowsErrorTexts() { return kTexts; }

uint32_t WindowsErrorForErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    // No write permission, or a link of another user's that is not followed (ELOOP; EPERM for a
    // protected link): Windows refuses either with ERROR_ACCESS_DENIED.
    case EACCES:
    case EPERM:
    case ELOOP:
      return kErrorAccessDenied;
    case EROFS:
      return kErrorWriteProtect;
    // Another process held the lock all the wait, as a program holding the file open without
    // sharing it makes Windows' writes fail; or it replaced the file while it was read.
    case EWOULDBLOCK:
    case ESTALE:
      return kErrorSharingViolation;
    // An exhausted quota is a full disk to Windows too: "the system returns the ERROR_DISK_FULL
    // error, just as it would to indicate that the disk was full" (Microsoft, "User-level
    // Administration of Disk Quotas").
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    default:
      return 0;
  }
}

namespace platform {

uint32_t LastWriteError() { return WindowsErrorForErrno(posix::LastWriteReport().error); }

std::u16string SystemErrorText(uint32_t error) {
  for (const WindowsErrorText& row : kTexts) {
    if (row.error == error) return row.text;
  }
  return {};
}

}  // namespace platform

}  // namespace morvale
