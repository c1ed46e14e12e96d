// Runs a case script through one side of the comparison — kernel32 under wine, or our own engine
// and codec — and writes one result line per operation, so that the two sides' outputs can be
// compared. Portable code only: it is compiled by both the host compiler and mingw-w64.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace morvale::wincompare {

// What one side provides. Paths and INI texts are code page 932 bytes in the Windows form; a null
// pointer stands where Windows takes NULL.
class Backend {
 public:
  virtual ~Backend() = default;

  // Called before each operation that gives a result, with that result's key.
  virtual void Starting(const std::string& key) { (void)key; }

  // Set-up of the cases' files. Each returns false when the file system refused.
  virtual bool MakeFolder(const std::string& path) = 0;  // one level; an existing folder is fine
  virtual bool WriteFileBytes(const std::string& path, std::string_view bytes) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool ChangeFolder(const std::string& path) = 0;

  // The five private-profile functions, with kernel32's argument lists.
  virtual uint32_t GetString(const char* section, const char* key, const char* fallback,
                             char* buffer, uint32_t size, const char* file) = 0;
  virtual uint32_t GetInt(const char* section, const char* key, int32_t fallback,
                          const char* file) = 0;
  virtual uint32_t GetSection(const char* section, char* buffer, uint32_t size,
                              const char* file) = 0;
  virtual int32_t WriteString(const char* section, const char* key, const char* value,
                              const char* file) = 0;
  virtual int32_t WriteSection(const char* section, const char* list, const char* file) = 0;

  // The system ANSI code page, both ways.
  virtual std::string ToAnsi(std::u16string_view text) = 0;
  virtual std::u16string FromAnsi(std::string_view bytes) = 0;
};

// The script, one operation a line (words as in script.h; "#" starts a comment line):
//   case NAME                      a fresh folder, made the current one; results are NAME:1,
//   NAME:2... file F BYTES | mkdir F | rm F  set-up, no result unless it fails exists F exists=0|1
//   gets SEC KEY DEFAULT SIZE F    GetPrivateProfileStringA: ret=N buf=HEX guard=ok|bad
//   getsec SEC SIZE F              GetPrivateProfileSectionA, the same form
//   geti SEC KEY DEFAULT F         GetPrivateProfileIntA: ret=N (unsigned)
//   puts SEC KEY VALUE F           WritePrivateProfileStringA: ret=0|1
//   putsec SEC LIST F              WritePrivateProfileSectionA (LIST's entries end in \0): ret=0|1
//   w2m u"TEXT" | m2w BYTES        ToAnsi / FromAnsi of one string
//   sweep w2m|pairs|m2w1|m2w2      every input of one kind, keys w2m:HHHH, m2w:HH...
// A file word F is taken under the case's folder; "./x" stays relative, "^x" is passed as it
// stands. The buffer of gets and getsec is filled with CC before the call; buf shows its first
// min(SIZE, ret + 2) bytes and guard whether the 8 bytes past SIZE were left alone.
//
// Runs the script read from `in` in a fresh folder per case under `base` (Windows form, existing),
// writing result lines "<key> <result>" to `out`. Cases before the `first_case`-th (counted from 1)
// are passed over, so that a run can go on after a case that crashed. Malformed lines and failed
// set-up give a line "<key> error <why>". Returns the number of error lines.
int RunScript(std::istream& in, const std::string& base, Backend& backend, std::ostream& out,
              int first_case = 1);

}  // namespace morvale::wincompare
