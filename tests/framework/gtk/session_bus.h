// session_bus.h: a private D-Bus session bus for one test, served by a dbus-daemon the test
// starts itself. It activates no services: only what the test puts on it is there.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace morvane::gtk_test {

class SessionBus {
 public:
  explicit SessionBus(const std::filesystem::path& folder);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool ok() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace morvane::gtk_test
