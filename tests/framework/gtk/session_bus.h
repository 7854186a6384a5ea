// session_bus.h: a private D-Bus session bus for one test, served by a dbus-daemon the test
// starts itself. It activates no services: only what the test puts on it is there.
#pragma once

#include <filesystem>
#include <string>

#include "server_process.h"

namespace morvane::gtk_test {

class SessionBus {
 public:
  explicit SessionBus(const std::filesystem::path& folder);

  bool ok() const { return !address().empty(); }
  const std::string& address() const { return server_.first_line(); }

 private:
  ServerProcess server_;
};

}  // namespace morvane::gtk_test
