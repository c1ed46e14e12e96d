// The five private-profile functions, with the argument lists of kernel32's ANSI forms: text is
// NUL-terminated code page 932 bytes, and a null pointer stands where Windows takes NULL.
// On Windows they call kernel32 (platform/win32/); on Linux they are our own engine, which reads
// and writes INI files exactly as Windows does (platform/posix/).
#pragma once

#include <cstdint>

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

}  // namespace morvale::platform
