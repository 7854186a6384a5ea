// session_bus_stand_in.h: a stand-in for the session bus's address, for a program that must not
// wait for a bus that does not answer. It names a socket in a folder of this program's own (mode
// 0700, in the runtime folder): at first nothing is there, so a client's connect fails at once;
// once open() has linked it to the bus's socket, clients reach the bus through it.
//
// The folder outlives an exec (the program started anew behind the stand-in adopts it) and is
// removed when the last owner goes. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/result.h"

namespace morvane::framework {

class SessionBusStandIn {
 public:
  // Makes the folder; fails with the system's error text.
  static Result<SessionBusStandIn> create();
  // The stand-in that `address` names, as address() wrote it; nothing for any other address.
  static std::optional<SessionBusStandIn> adopt(const std::string& address);

  SessionBusStandIn(SessionBusStandIn&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}
  SessionBusStandIn& operator=(SessionBusStandIn&&) = delete;
  SessionBusStandIn(const SessionBusStandIn&) = delete;
  SessionBusStandIn& operator=(const SessionBusStandIn&) = delete;
  // Removes the link and the folder.
  ~SessionBusStandIn();

  // The D-Bus address of the stand-in ("unix:path=...").
  std::string address() const;
  // Leads the stand-in to the bus's socket file.
  Result<void> open(const std::filesystem::path& bus_socket);

 private:
  explicit SessionBusStandIn(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path socket() const { return folder_ / "bus"; }
  std::filesystem::path folder_;  // empty once moved from
};

}  // namespace morvane::framework
