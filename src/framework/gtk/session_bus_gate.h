// session_bus_gate.h: keeps a session bus that does not answer from holding the window back.
//
// GTK and WebKitGTK ask the session bus, synchronously and on the main thread, while the window
// and its webview are made and while the page's process starts (the accessibility bridge, the
// file-transfer portal, the accessibility bus address). A bus that accepts connections and never
// answers would hold the first paint for good (or for D-Bus's 25 s timeouts, twice, when it does
// answer the handshake). So before GTK starts, the gate asks the bus itself, without a thread
// (framework/session_bus_probe.h), and waits a moment (kStartupWait; a working bus answers within
// milliseconds). When the bus has not answered by then, the program starts anew (exec, same
// program, same arguments) behind a stand-in for the bus's address (framework/
// session_bus_stand_in.h), so that everything in it, and the page's own processes, find no bus
// at once. The program never writes its environment: threads of the libraries read it without a
// lock, and JavaScriptCore starts one before main(); the new start brings its environment along.
//
// The question stays open: once the bus answers, the stand-in leads to it and what waited for the
// bus (the tray icon) goes on; when it has not answered after kGiveUp, what waited goes on without
// it and the stand-in stays closed. Notifications and the programs the application starts use
// the bus's own address (base/session_bus_address.h), not the stand-in. A bus that has no socket
// file (an abstract socket) gets no stand-in: behind a silent one the program runs without the
// bus ("disabled:"), and only notifications reach it once it answers.
//
// Main thread only; it asks from the main loop once GTK runs it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "framework/session_bus_probe.h"
#include "framework/session_bus_stand_in.h"

namespace morvane::framework::gtk {

class SessionBusGate {
 public:
  static constexpr std::chrono::milliseconds kStartupWait{1000};
  static constexpr std::chrono::seconds kGiveUp{25};

  // Asks the bus and returns once it has answered, or else starts the program anew behind the
  // stand-in (returning only if that fails). Behind the stand-in it goes on asking. Without a
  // session bus there is nothing to ask: the gate is open.
  SessionBusGate();
  ~SessionBusGate();
  SessionBusGate(const SessionBusGate&) = delete;
  SessionBusGate& operator=(const SessionBusGate&) = delete;

  // True once the bus has answered, failed, or was given up on.
  bool settled() const { return state_ != State::kAsking; }
  // Runs `then` once settled: at once when it already is, else from the main loop.
  void when_settled(std::function<void()> then);
  // Stops asking and forgets what waited; for the host's teardown.
  void close();

 private:
  enum class State { kAsking, kOpen, kGivenUp };
  void start_behind_stand_in();
  void keep_asking();
  void watch();
  void check();
  void settle(State state);
  void stop_sources();

  State state_ = State::kAsking;
  std::optional<SessionBusProbe> probe_;
  std::optional<SessionBusStandIn> stand_in_;
  unsigned watch_ = 0;
  unsigned give_up_timer_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace morvane::framework::gtk
