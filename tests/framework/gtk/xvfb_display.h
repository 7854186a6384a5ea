// xvfb_display.h: a private X display for one test, served by an Xvfb the test starts itself.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace morvane::gtk_test {

class XvfbDisplay {
 public:
  // Nothing when Xvfb is not installed or does not come up.
  static std::optional<std::string> find_xvfb();
  explicit XvfbDisplay(const std::string& xvfb);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace morvane::gtk_test
