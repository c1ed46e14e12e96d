// The five private-profile functions on Windows: straight calls of kernel32's ANSI forms, so the
// INI files are read and written by the system itself. A write that gives 0 keeps GetLastError()
// at once, before any other call of the program can change it.
#include <windows.h>

#include "platform/profile_functions.h"

namespace morvale::platform {

namespace {

// The last error of this thread's last write that gave 0 (LastWriteError).
thread_local uint32_t last_write_error = 0;

int32_t KeepErrorOnFailure(BOOL result) {
  if (result == 0) last_write_error = GetLastError();
  return result;
}

}  // namespace

int32_t WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                   const char* lpString, const char* lpFileName) {
  return KeepErrorOnFailure(
      ::WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, lpFileName));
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
  return KeepErrorOnFailure(::WritePrivateProfileSectionA(lpAppName, lpString, lpFileName));
}

uint32_t LastWriteError() { return last_write_error; }

}  // namespace morvale::platform
