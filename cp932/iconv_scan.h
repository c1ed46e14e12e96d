// Reads the double-byte table of code page 932 out of glibc's iconv "CP932" converter. The
// generator (tools/gen_cp932_tables.cpp) writes cp932/tables.cpp from it and a test compares the
// committed file with a fresh scan. Never linked into the program: the codec does not use iconv at
// run time.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvale {

// One direction of glibc's iconv, closed on destruction.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // False when the C library has no such converter (iconv_open gave (iconv_t)-1; compared as an
  // integer, which leaves the optimiser the pointer's provenance).
  bool ok() const { return reinterpret_cast<intptr_t>(cd_) != -1; }

  // The whole input converted afresh, or nullopt where iconv rejects any of it.
  std::optional<std::string> Convert(std::string_view input);

 private:
  iconv_t cd_;
};

struct ScannedRun {
  uint8_t lead;
  uint8_t first_trail;
  std::u16string chars;
};

struct Cp932Scan {
  // What cp932_tables.cpp holds: the runs of codes that iconv decodes to one character, outside
  // the user area, in ascending code order.
  std::vector<ScannedRun> runs;
  // Where iconv breaks an assumption the codec builds on (a code outside the lead and trail byte
  // ranges, a character that the single-byte or user-area rules own, a user area off its rule).
  // Empty when the table can be used as it is.
  std::vector<std::string> problems;
};

// Decodes every lead byte (81-9F, E0-FC) with every trail byte. Returns nullopt when the C
// library has no CP932 converter.
std::optional<Cp932Scan> ScanIconvCp932();

}  // namespace morvale
