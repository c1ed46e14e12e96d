// The Windows side of the comparison: runs a case script (stdin) through kernel32's private-profile
// functions and the ANSI code page conversions, writing result lines to stdout.
// Usage: wincompare_driver.exe BASE-FOLDER [FIRST-CASE]   (the folder in Windows form:
// Z:\tmp\x\win) Exits 0 when every line ran, 1 when some gave an error line, 2 when the ANSI code
// page is not 932 or the arguments are wrong, 3 when a call crashed: its result line is then "<key>
// crash <code>", and a new run from the next case goes on.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tools/wincompare/runner.h"

namespace morvale::wincompare {
namespace {

constexpr UINT kCrashed = 3;
char g_key[256];  // the key of the result being made, for the crash report

// Reports the crash as the result of the call that made it, instead of wine's debugger output.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  std::cout.flush();
  char line[320];
  const int n = std::snprintf(line, sizeof line, "%s crash %08lX\n", g_key,
                              static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), kCrashed);
  return EXCEPTION_EXECUTE_HANDLER;
}

class Kernel32Backend : public Backend {
 public:
  void Starting(const std::string& key) override {
    std::snprintf(g_key, sizeof g_key, "%s", key.c_str());
  }
  bool MakeFolder(const std::string& path) override {
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
  }
  bool WriteFileBytes(const std::string& path, std::string_view bytes) override {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
  }
  bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()); }
  bool FileExists(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool ChangeFolder(const std::string& path) override { return SetCurrentDirectoryA(path.c_str()); }

  uint32_t GetString(const char* section, const char* key, const char* fallback, char* buffer,
                     uint32_t size, const char* file) override {
    return GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
  }
  uint32_t GetInt(const char* section, const char* key, int32_t fallback,
                  const char* file) override {
    return GetPrivateProfileIntA(section, key, fallback, file);
  }
  uint32_t GetSection(const char* section, char* buffer, uint32_t size, const char* file) override {
    return GetPrivateProfileSectionA(section, buffer, size, file);
  }
  int32_t WriteString(const char* section, const char* key, const char* value,
                      const char* file) override {
    return WritePrivateProfileStringA(section, key, value, file);
  }
  int32_t WriteSection(const char* section, const char* list, const char* file) override {
    return WritePrivateProfileSectionA(section, list, file);
  }

  // Characters without a mapping take Windows' own default character (no lpDefaultChar).
  std::string ToAnsi(std::u16string_view text) override {
    if (text.empty()) return {};
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    const int count = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
      WideCharToMultiByte(CP_ACP, 0, units, count, bytes.data(), size, nullptr, nullptr);
    return bytes;
  }
  std::u16string FromAnsi(std::string_view bytes) override {
    if (bytes.empty()) return {};
    const int count = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    std::u16string units(static_cast<size_t>(size > 0 ? size : 0), u'\0');
    if (size > 0) {
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(units.data()),
                          size);
    }
    return units;
  }
};

}  // namespace
}  // namespace morvale::wincompare

int main(int argc, char** argv) {
  const int first_case = argc == 3 ? std::atoi(argv[2]) : 1;
  if ((argc != 2 && argc != 3) || first_case < 1) {
    std::fprintf(stderr, "usage: wincompare_driver.exe BASE-FOLDER [FIRST-CASE] < cases\n");
    return 2;
  }
  if (GetACP() != 932) {
    std::fprintf(
        stderr,
        "the ANSI code page is %u, not 932: run wine with LANG=ja_JP.UTF-8 (and generate that "
        "locale)\n",
        GetACP());
    return 2;
  }
  // Byte-exact output: no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  std::ios::sync_with_stdio(false);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(morvale::wincompare::ReportCrash);
  morvale::wincompare::Kernel32Backend backend;
  return morvale::wincompare::RunScript(std::cin, argv[1], backend, std::cout, first_case) == 0 ? 0
                                                                                                : 1;
}
