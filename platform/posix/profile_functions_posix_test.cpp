#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/posix/ini_faulty_file_ops.h"
#include "platform/posix/ini_file_ops.h"
#include "platform/profile_functions.h"
#include "testing/temp_dir.h"

namespace morvale::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::TempDir;

// The file name as the program hands it over: Windows form, code page 932.
std::string AnsiPath(const TempDir& dir, std::string_view relative) {
  return ToAnsi(dir.WinPath(relative));
}

std::string GetString(const char* section, const char* key, const char* def,
                      const std::string& file, uint32_t size = 64) {
  std::string buffer(size, '#');
  const uint32_t n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
  return buffer.substr(0, n);
}

TEST(ProfileFunctionsTest, NewFileIsExactlyTheSectionAndKey) {
  TempDir dir;
  const std::string file = AnsiPath(dir, "new.ini");
  EXPECT_NE(WritePrivateProfileStringA(" sec ", " key ", "value", file.c_str()), 0);
  EXPECT_EQ(dir.Read("new.ini"), "[sec]\r\nkey=value\r\n");
}

TEST(ProfileFunctionsTest, NullArgumentsOfWrites) {
  const std::string original = "[s]\r\nk=1\r\nj=2\r\n[t]\r\nx=1\r\n";
  struct Case {
    const char* label;
    const char* section;
    const char* key;
    const char* value;
    int32_t result;
    std::string after;
  } cases[] = {
      {"null section with a key fails", nullptr, "k", "v", 0, original},
      {"null section, key and value: a flush", nullptr, nullptr, nullptr, 1, original},
      {"null section and key with a value fails", nullptr, nullptr, "v", 0, original},
      {"null key deletes the section", "s", nullptr, nullptr, 1, "[t]\r\nx=1\r\n"},
      {"null value deletes the key", "s", "k", nullptr, 1, "[s]\r\nj=2\r\n[t]\r\nx=1\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("a.ini", original);
    const std::string file = AnsiPath(dir, "a.ini");
    EXPECT_EQ(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()) != 0,
              c.result != 0)
        << c.label;
    EXPECT_EQ(dir.Read("a.ini"), c.after) << c.label;
  }
  EXPECT_EQ(WritePrivateProfileStringA("s", "k", "v", nullptr), 0);
  EXPECT_EQ(WritePrivateProfileSectionA(nullptr, "a=1\0"s.c_str(), "x.ini"), 0);
}

TEST(ProfileFunctionsTest, FileNamesDecodedBeforeBackslashesMapped) {
  // 表 is 95 5C and ソ is 83 5C: their second byte is a backslash that must stay part of them.
  TempDir dir;
  fs::create_directory(dir.path() / "表ソ");
  const std::string file = AnsiPath(dir, "表ソ\\設定.ini");
  ASSERT_NE(file.find("\x95\x5C\x83\x5C\\"), std::string::npos);
  EXPECT_NE(WritePrivateProfileStringA("s", "k", "v", file.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "表ソ" / "設定.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(GetString("s", "k", "", file), "v");
}

TEST(ProfileFunctionsTest, RelativeNameIsRelativeToTheCurrentFolder) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const int32_t bare = WritePrivateProfileStringA("s", "k", "1", "rel.ini");
  const int32_t nested = WritePrivateProfileStringA("s", "k", "2", "sub\\rel.ini");
  const std::string read = GetString("s", "k", "", "sub\\rel.ini");
  fs::current_path(previous);
  EXPECT_NE(bare, 0);
  EXPECT_NE(nested, 0);
  EXPECT_EQ(read, "2");
  EXPECT_EQ(dir.Read("rel.ini"), "[s]\r\nk=1\r\n");
  EXPECT_EQ(dir.Read("sub/rel.ini"), "[s]\r\nk=2\r\n");
}

TEST(ProfileFunctionsTest, DefaultsWhenFileSectionOrKeyIsMissing) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=1\r\ne=\r\nq=\"\"\r\n");
  const std::string file = AnsiPath(dir, "a.ini");
  const std::string missing = AnsiPath(dir, "none.ini");
  struct Case {
    const char* label;
    const std::string& file;
    const char* section;
    const char* key;
    const char* def;
    std::string result;
  } cases[] = {
      {"missing file", missing, "s", "k", "d", "d"},
      {"missing section", file, "t", "k", "d", "d"},
      {"missing key", file, "s", "x", "d", "d"},
      {"only trailing spaces cut from a default", file, "s", "x", "  d \t  ", "  d \t"},
      {"quotes of a default kept", file, "s", "x", "\"d\"", "\"d\""},
      {"null default", file, "s", "x", nullptr, ""},
      {"empty value is no default", file, "s", "e", "d", ""},
      {"empty quotes are no default", file, "s", "q", "d", ""},
      {"present key", file, "S", "K", "d", "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetString(c.section, c.key, c.def, c.file), c.result) << c.label;

  std::string buffer = "####";
  EXPECT_EQ(GetPrivateProfileStringA("s", "x", "default", buffer.data(), 0, missing.c_str()), 0u);
  EXPECT_EQ(buffer, "####") << "size 0 leaves the buffer alone";
  EXPECT_EQ(GetPrivateProfileStringA("s", "x", "default", buffer.data(), 4, missing.c_str()), 3u);
  EXPECT_EQ(buffer, "def\0"s) << "a default is cut like a value";
}

TEST(ProfileFunctionsTest, ListsThroughNullSectionOrKey) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=1\r\n;c=0\r\nj=2\r\n[t]\r\n");
  const std::string file = AnsiPath(dir, "a.ini");
  EXPECT_EQ(GetString(nullptr, "ignored", "d", file), "s\0t\0"s);
  EXPECT_EQ(GetString("s", nullptr, "d", file), "k\0j\0"s);
  EXPECT_EQ(GetString("none", nullptr, " d ", file), " d") << "the default for a missing section";
  EXPECT_EQ(GetString("none", nullptr, " d ", AnsiPath(dir, "none.ini")), " d");
  EXPECT_EQ(GetString(nullptr, nullptr, "d", AnsiPath(dir, "none.ini")), "");
}

TEST(ProfileFunctionsTest, IntegersAndTheirDefault) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nn=-1\r\nh=0x1A\r\nw=abc\r\ne=\r\nq=\"7\"\r\n");
  const std::string file = AnsiPath(dir, "a.ini");
  struct Case {
    const char* section;
    const char* key;
    uint32_t result;
  } cases[] = {
      {"s", "n", 4294967295u}, {"s", "h", 26},     {"s", "w", 0},
      {"s", "e", 77},          {"s", "q", 7},      {"s", "x", 77},
      {"t", "n", 77},          {"s", nullptr, 77}, {nullptr, "n", 77},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, 77, file.c_str()), c.result)
        << (c.section ? c.section : "null") << "/" << (c.key ? c.key : "null");
  }
  EXPECT_EQ(GetPrivateProfileIntA("s", "n", -5, AnsiPath(dir, "none.ini").c_str()), 4294967291u);
}

TEST(ProfileFunctionsTest, SectionReadAndWrittenBack) {
  TempDir dir;
  const std::string original = "[a]\r\nx=1\r\n[s]\r\n k = \"v\" \r\n;c\r\nword\r\n[b]\r\n";
  dir.Write("a.ini", original);
  const std::string file = AnsiPath(dir, "a.ini");
  std::string buffer(64, '#');
  const uint32_t n = GetPrivateProfileSectionA("S", buffer.data(), 64, file.c_str());
  EXPECT_EQ(buffer.substr(0, n + 1), "k=\"v\"\0word\0\0"s);

  // The list stops at its "\0\0"; the entries stand where the first one stood.
  EXPECT_NE(WritePrivateProfileSectionA("s", buffer.c_str(), file.c_str()), 0);
  EXPECT_EQ(dir.Read("a.ini"), "[a]\r\nx=1\r\n[s]\r\nk=\"v\"\r\nword\r\n;c\r\n[b]\r\n");

  EXPECT_NE(WritePrivateProfileSectionA("s", "a=1\0\0b=2\0"s.c_str(), file.c_str()), 0);
  EXPECT_EQ(dir.Read("a.ini"), "[a]\r\nx=1\r\n[s]\r\na=1\r\n;c\r\n[b]\r\n");
  EXPECT_NE(WritePrivateProfileSectionA("s", nullptr, file.c_str()), 0);
  EXPECT_EQ(dir.Read("a.ini"), "[a]\r\nx=1\r\n;c\r\n[b]\r\n");
  EXPECT_EQ(GetPrivateProfileSectionA("s", buffer.data(), 64, file.c_str()), 0u);
  buffer.assign(4, '#');
  EXPECT_EQ(GetPrivateProfileSectionA(nullptr, buffer.data(), 4, file.c_str()), 0u);
  EXPECT_EQ(buffer, "####") << "a null section leaves the buffer alone";
}

TEST(ProfileFunctionsTest, EveryCallReadsTheFileAfresh) {
  TempDir dir;
  const std::string file = AnsiPath(dir, "a.ini");
  ASSERT_NE(WritePrivateProfileStringA("s", "k", "1", file.c_str()), 0);
  EXPECT_EQ(GetString("s", "k", "", file), "1");
  dir.Write("a.ini", "[s]\r\nk=2\r\n");
  EXPECT_EQ(GetString("s", "k", "", file), "2");
  ASSERT_NE(WritePrivateProfileStringA("s", "j", "3", file.c_str()), 0);
  EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=2\r\nj=3\r\n");
}

TEST(ProfileFunctionsTest, Utf16FileReadAndWrittenInUtf16) {
  TempDir dir;
  const std::string le = "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0h\x88\r\0\n\0"s;  // [s] k=表 (U+8868)
  dir.Write("u.ini", le);
  const std::string file = AnsiPath(dir, "u.ini");
  EXPECT_EQ(GetString("s", "k", "", file), "\x95\x5C");
  EXPECT_NE(WritePrivateProfileStringA("s", "j", "\x95\x5C", file.c_str()), 0);
  EXPECT_EQ(dir.Read("u.ini"), le + "j\0=\0h\x88\r\0\n\0"s);

  // Names compared in UTF-16, as Windows does in such a file: u is not ü (U+00FC), whose view is u.
  const std::string umlaut = "\xFF\xFE[\0s\0]\0\r\0\n\0\xFC\0=\0\x31\0\r\0\n\0"s;  // [s] ü=1
  dir.Write("u.ini", umlaut);
  EXPECT_EQ(GetString("s", "u", "none", file), "none");
  EXPECT_EQ(GetString("s", nullptr, "", file), "u\0"s) << "the name itself comes back by best fit";
  EXPECT_NE(WritePrivateProfileStringA("s", "u", "9", file.c_str()), 0);
  EXPECT_EQ(dir.Read("u.ini"), umlaut + "u\0=\09\0\r\0\n\0"s);
  EXPECT_EQ(GetString("s", "u", "none", file), "9");
  EXPECT_NE(WritePrivateProfileStringA("s", "u", nullptr, file.c_str()), 0);
  EXPECT_EQ(dir.Read("u.ini"), umlaut);

  // A code page 932 file that holds the bytes of that file's view is compared on its own bytes.
  EXPECT_EQ(GetString("s", "u", "none", file), "none");
  dir.Write("a.ini", "[s]\r\nu=1\r\n");
  EXPECT_NE(WritePrivateProfileStringA("s", "u", "2", AnsiPath(dir, "a.ini").c_str()), 0);
  EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nu=2\r\n");
}

TEST(ProfileFunctionsTest, FileOperationsCanBeReplacedForFaultDrills) {
  TempDir dir;
  dir.Write("a.ini", "[s]\r\nk=1\r\n");
  const std::string file = AnsiPath(dir, "a.ini");
  posix::FaultyFileOps failing;
  failing.FailFirst(posix::Step::kRename);
  int32_t result = 0;
  {
    const posix::ScopedFileOps installed(&failing);
    result = WritePrivateProfileStringA("s", "k", "2", file.c_str());
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(failing.failures(), 1u);
  EXPECT_EQ(dir.Read("a.ini"), "[s]\r\nk=1\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace morvale::platform
