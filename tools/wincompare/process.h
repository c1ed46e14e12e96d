// Starting a child process with its standard streams on files, and waiting for it for a bounded
// time.
#pragma once

#include <string>
#include <vector>

namespace morvale::wincompare {

struct ProcessResult {
  int exit_code = -1;      // the child's exit status; -1 when it did not exit by itself
  bool timed_out = false;  // the child ran past its time and was killed
  std::string error;       // why it could not be started, or empty
};

// Runs `argv` (argv[0] looked up in PATH) in the current environment, with stdin read from
// `stdin_path` ("" for /dev/null) and stdout, stderr written to the given files. Waits at most
// `timeout_seconds`; past that it kills the child's process group (the child leads its own).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdin_path,
                         const std::string& stdout_path, const std::string& stderr_path,
                         int timeout_seconds);

// The full path of `program` in PATH, or "" when there is none.
std::string FindInPath(const std::string& program);

}  // namespace morvale::wincompare
