// A second, plain reading of the five private-profile functions, for the fuzz target only: what
// each call returns and leaves in its buffer or file, worked out line by line and byte by byte
// from the rules the engine's comments and tests name. It shares no scanning code with the engine
// (no vector code, no header search); it uses only the code page 932 codec and the upper-case
// table, which have tests of their own. Slow and simple on purpose: where it and the engine
// disagree, one of them has a fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvale::drills::reference {

// A file as the functions find it.
struct File {
  bool exists = false;
  std::string bytes;
  bool read_only = false;  // no write permission
};

// A read's buffer: nSize bytes as the caller filled them before the call; the reads below leave in
// it what the engine must leave. Null (`present` false) stands for a null lpReturnedString.
struct Buffer {
  bool present = true;
  std::string bytes;
};

// The three reads, with the engine's signatures but a file instead of a file name (a null file
// name reads as a missing file). Each returns the count and changes `buffer` as the call must.
uint32_t GetString(const char* section, const char* key, const char* fallback, Buffer& buffer,
                   const File& file);
uint32_t GetSection(const char* section, Buffer& buffer, const File& file);
uint32_t GetInt(const char* section, const char* key, int32_t fallback, const File& file);

// What a write must leave: its result and the file afterwards. `bytes` is nullopt where this
// reference does not say, and then neither is `result`: a UTF-16LE file that the write changes
// (which units it keeps, and whether it refuses the write, are the engine's to say).
struct Written {
  int32_t result = 0;
  bool exists = false;
  std::optional<std::string> bytes;
  // For a UTF-16LE file that the write changes, when it is not refused: the code page 932 view
  // of the file afterwards.
  std::optional<std::string> utf16_view;
};

// The two writes; `file_named` false stands for a null file name. A section list ends at its
// first empty entry (two NULs in a row), as the engine reads it.
Written WriteString(const char* section, const char* key, const char* value, const File& file,
                    bool file_named);
Written WriteSection(const char* section, const char* list, const File& file, bool file_named);

}  // namespace morvale::drills::reference
