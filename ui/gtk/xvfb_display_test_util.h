// XvfbDisplay: a private virtual X display for tests that open real GTK windows in-process.
// Test-only: the program never starts a display of its own.
#pragma once

#include <sys/types.h>

#include <string>

namespace morvale::testing {

class XvfbDisplay {
 public:
  // Starts Xvfb on a free display number (Xvfb picks it: -displayfd). On success name() is the
  // display (":N"); on failure it is empty and reason() says why; missing() is true when there is
  // no Xvfb to run at all (the tests then skip).
  XvfbDisplay();
  // Stops the server by its PID and waits for it.
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  bool missing() const { return missing_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string reason_;
  bool missing_ = false;
};

}  // namespace morvale::testing
