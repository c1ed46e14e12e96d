// RuntimeError: the one error type of the program, a run-time error with a number and a
// description. Raising by number alone takes the standard Japanese description from one table.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvale {

// Error numbers that the program raises or reports.
enum ErrorNumber : int32_t {
  kErrInvalidArgument = 5,     // invalid procedure call or argument
  kErrOverflow = 6,            // overflow
  kErrOutOfMemory = 7,         // out of memory
  kErrTypeMismatch = 13,       // type mismatch
  kErrCantPerform = 17,        // can't perform requested operation
  kErrInternal = 51,           // internal error
  kErrBadFileName = 52,        // bad file name or number
  kErrFileNotFound = 53,       // file not found
  kErrFileAlreadyExists = 58,  // file already exists
  kErrDiskFull = 61,           // disk full
  kErrPermissionDenied = 70,   // permission denied
  kErrDiskNotReady = 71,       // disk not ready
  kErrPathFileAccess = 75,     // path/file access error
  kErrPathNotFound = 76,       // path not found
  kErrInvalidUseOfNull = 94,   // invalid use of Null
};

// The standard Japanese description of `number`; a generic text for numbers outside the table.
std::u16string StandardDescription(int32_t number);

class RuntimeError;
// The error `number` about a file or folder: its standard description with the path after it in
// full-width parentheses, or the description alone when there is no path.
RuntimeError RuntimeErrorAbout(int32_t number, std::u16string_view path);

class RuntimeError : public std::runtime_error {
 public:
  // Raises by number alone: the description is the standard one.
  explicit RuntimeError(int32_t number);
  RuntimeError(int32_t number, std::u16string description);

  int32_t number() const { return number_; }
  const std::u16string& description() const { return description_; }

 private:
  int32_t number_;
  std::u16string description_;
};

// The error as the program's error boxes show it: its number, CR LF, its description.
std::u16string NumberAndDescription(const RuntimeError& error);

}  // namespace morvale
