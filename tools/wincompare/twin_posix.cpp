// The Linux side of the comparison: runs a case script (stdin) through our own private-profile
// engine and code page 932 codec, writing result lines to stdout in the Windows driver's format.
// Usage: wincompare_twin BASE-FOLDER [FIRST-CASE]   (the folder in Windows form, e.g. \tmp\x\lin)
// Exits 0 when every line ran, 1 when some gave an error line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/code_page.h"
#include "platform/posix/path_mapping.h"
#include "platform/profile_functions.h"
#include "tools/wincompare/runner.h"

namespace morvale::wincompare {
namespace {

// Set-up paths arrive as code page 932 in the Windows form, as the engine takes its file names.
std::string Native(const std::string& path) { return ToNativePath(morvale::FromAnsi(path)); }

class OurBackend : public Backend {
 public:
  bool MakeFolder(const std::string& path) override {
    struct stat st;
    const std::string native = Native(path);
    return mkdir(native.c_str(), 0755) == 0 ||
           (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  }
  bool WriteFileBytes(const std::string& path, std::string_view bytes) override {
    std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
  }
  bool RemoveFile(const std::string& path) override { return unlink(Native(path).c_str()) == 0; }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool ChangeFolder(const std::string& path) override { return chdir(Native(path).c_str()) == 0; }

  uint32_t GetString(const char* section, const char* key, const char* fallback, char* buffer,
                     uint32_t size, const char* file) override {
    return platform::GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
  }
  uint32_t GetInt(const char* section, const char* key, int32_t fallback,
                  const char* file) override {
    return platform::GetPrivateProfileIntA(section, key, fallback, file);
  }
  uint32_t GetSection(const char* section, char* buffer, uint32_t size, const char* file) override {
    return platform::GetPrivateProfileSectionA(section, buffer, size, file);
  }
  int32_t WriteString(const char* section, const char* key, const char* value,
                      const char* file) override {
    return platform::WritePrivateProfileStringA(section, key, value, file);
  }
  int32_t WriteSection(const char* section, const char* list, const char* file) override {
    return platform::WritePrivateProfileSectionA(section, list, file);
  }

  std::string ToAnsi(std::u16string_view text) override { return morvale::ToAnsi(text); }
  std::u16string FromAnsi(std::string_view bytes) override { return morvale::FromAnsi(bytes); }
};

}  // namespace
}  // namespace morvale::wincompare

int main(int argc, char** argv) {
  const int first_case = argc == 3 ? std::atoi(argv[2]) : 1;
  if ((argc != 2 && argc != 3) || first_case < 1) {
    std::fprintf(stderr, "usage: wincompare_twin BASE-FOLDER [FIRST-CASE] < cases\n");
    return 2;
  }
  std::ios::sync_with_stdio(false);
  morvale::wincompare::OurBackend backend;
  return morvale::wincompare::RunScript(std::cin, argv[1], backend, std::cout, first_case) == 0 ? 0
                                                                                                : 1;
}
