// xvfb_display.h: a private X display for one test, served by an Xvfb the test starts itself.
#pragma once

#include <optional>
#include <string>

#include "server_process.h"

namespace morvane::gtk_test {

class XvfbDisplay {
 public:
  // Nothing when Xvfb is not installed or does not come up.
  static std::optional<std::string> find_xvfb();
  explicit XvfbDisplay(const std::string& xvfb);

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"

 private:
  ServerProcess server_;
  std::string display_;
};

}  // namespace morvane::gtk_test
