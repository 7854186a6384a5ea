// session_bus_address.h: where the user's session bus is, whatever this process's own
// environment says about it, and the environment the programs it starts get.
//
// The desktop program may run with a stand-in for the bus address (framework/gtk/
// session_bus_gate.h): then DBUS_SESSION_BUS_ADDRESS names the stand-in, and kRealBusVariable
// keeps what the variable held before (empty when it was unset). Both come with the process's
// start (exec), so nothing here writes the environment: it is read from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr char kBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";
inline constexpr char kRealBusVariable[] = "MORVANE_REAL_SESSION_BUS_ADDRESS";

// The user's session bus as GLib and libdbus find it: DBUS_SESSION_BUS_ADDRESS as the user's
// session set it, else the runtime folder's "bus" socket when there is one, else nothing.
std::optional<std::string> session_bus_address();

// Whether this process runs with a stand-in for the address (kRealBusVariable is set).
bool session_bus_stood_in();

// A D-Bus address value with every byte the address syntax reserves written as %XX, and back
// (nothing for a malformed %XX).
std::string escaped_address_value(std::string_view value);
std::optional<std::string> unescaped_address_value(std::string_view value);

// The environment of this process with DBUS_SESSION_BUS_ADDRESS set to `stand_in` and the
// variable's own value (or its absence) kept in kRealBusVariable; for starting this program
// anew behind the stand-in.
std::vector<std::string> environment_behind_stand_in(const std::string& stand_in);

// The environment for a program this process starts: its own, with the session bus variable as
// the user's session set it and no kRealBusVariable, so that a program that outlives this one
// reaches the bus itself.
class ChildEnvironment {
 public:
  ChildEnvironment();
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;
  // As execve(2) and posix_spawn(3) take it; valid while this object lives.
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace morvane
