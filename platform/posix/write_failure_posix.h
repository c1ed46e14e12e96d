// Why a write of the Linux engine gave 0, told as Windows tells it: the file layer's reason (an
// errno value, posix::LastWriteReport().error) becomes the Windows system error it corresponds to,
// and that error's text is the one Japanese Windows gives (FormatMessageW under the Japanese user
// interface), so the Linux program's boxes read as the Windows program's do.
#pragma once

#include <cstdint>
#include <span>

namespace morvale {

// One Windows system error (the codes of Microsoft's "System Error Codes (0-499)",
// learn.microsoft.com/windows/win32/debug/system-error-codes--0-499-) and its text as Japanese
// Windows gives it (FormatMessageW under the Japanese user interface, the words cmd.exe and
// Explorer show). The Japanese edition of that page words a few differently (for 3
// "指定したパスが見つかりません。", for 19 "メディアは書き込みが保護されています。"): the
// system's own words are kept.
struct WindowsErrorText {
  uint32_t error;
  const char16_t* text;
};

// The Windows errors a refused write meets, with their texts: every error WindowsErrorForErrno
// gives is among them.
std::span<const WindowsErrorText> WindowsErrorTexts();

// The Windows error for the file layer's reason `error_number` (platform/posix/ini_file.h lists the
// values it gives), 0 for 0 and for a value Windows has no counterpart for.
uint32_t WindowsErrorForErrno(int error_number);

}  // namespace morvale
