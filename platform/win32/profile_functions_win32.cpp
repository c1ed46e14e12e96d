// The five private-profile functions on Windows: straight calls of kernel32's ANSI forms, so the
// INI files are read and written by the system itself.
#include <windows.h>

#include "platform/profile_functions.h"

namespace morvale::platform {

int32_t WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                   const char* lpString, const char* lpFileName) {
  return ::WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, lpFileName);
}

uint32_t GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, int32_t nDefault,
                               const char* lpFileName) {
  return ::GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, lpFileName);
}

uint32_t GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                  const char* lpDefault, char* lpReturnedString, uint32_t nSize,
                                  const char* lpFileName) {
  return ::GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                    lpFileName);
}

uint32_t GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, uint32_t nSize,
                                   const char* lpFileName) {
  return ::GetPrivateProfileSectionA(lpAppName, lpReturnedString, nSize, lpFileName);
}

int32_t WritePrivateProfileSectionA(const char* lpAppName, const char* lpString,
                                    const char* lpFileName) {
  return ::WritePrivateProfileSectionA(lpAppName, lpString, lpFileName);
}

}  // namespace morvale::platform
