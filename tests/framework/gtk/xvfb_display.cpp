#include "xvfb_display.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace morvane::gtk_test {

std::optional<std::string> XvfbDisplay::find_xvfb() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

XvfbDisplay::XvfbDisplay(const std::string& xvfb)
    : server_([&xvfb](int report_fd) {
        std::string fd = std::to_string(report_fd);
        // -displayfd picks a free display number and writes it to the pipe once the server is ready.
        // -noreset: by default the server resets once its last client has gone, and a program that
        // connects during the reset finds no display; a test starts its programs one after another.
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
      }) {
  if (!server_.first_line().empty()) display_ = ":" + server_.first_line();
}

}  // namespace morvane::gtk_test
