// The five private-profile functions, with the argument lists of kernel32's ANSI forms: text is
// NUL-terminated code page 932 bytes, and a null pointer stands where Windows takes NULL.
// On Windows they call kernel32 (platform/win32/); on Linux they are our own engine, which reads
// and writes INI files exactly as Windows does (platform/posix/).
#pragma once

#include <cstdint>
#include <string>

namespace morvale::platform {

int32_t WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                   const char* lpString, const char* lpFileName);
uint32_t GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, int32_t nDefault,
                               const char* lpFileName);
uint32_t GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                  const char* lpDefault, char* lpReturnedString, uint32_t nSize,
                                  const char* lpFileName);
uint32_t GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, uint32_t nSize,
                                   const char* lpFileName);
int32_t WritePrivateProfileSectionA(const char* lpAppName, const char* lpString,
                                    const char* lpFileName);

// Why the last write of this thread that gave 0 (WritePrivateProfileStringA or
// WritePrivateProfileSectionA) did not happen, as a Windows system error code (ERROR_ACCESS_DENIED
// 5, ERROR_SHARING_VIOLATION 32, ERROR_DISK_FULL 112, ...); 0 when no write has failed or the
// reason is not known. On Windows it is GetLastError() taken right after that call
// (platform/win32/profile_functions_win32.cpp); on Linux it is the file layer's reason (an errno
// value) as the Windows error it corresponds to (platform/posix/write_failure_posix.cpp).
uint32_t LastWriteError();

// The system's description of the Windows error `error`, without its final line end; empty when
// the system has none. On Windows FormatMessageW's text in the user's language; on Linux the text
// Japanese Windows gives for it.
std::u16string SystemErrorText(uint32_t error);

}  // namespace morvale::platform
