// session_bus_gate.h: keeps a session bus that does not answer from holding the window back.
//
// GTK and WebKitGTK ask the session bus, synchronously and on the main thread, while the window
// and its webview are made and while the page's process starts (the accessibility bridge, the
// file-transfer portal, the accessibility bus address). A bus that accepts connections and never
// answers would hold the first paint for good (or for D-Bus's 25 s timeouts, twice, when it does
// answer the handshake). So before GTK starts, the gate asks the bus itself, without blocking:
// it waits a moment (kStartupWait; a working bus answers within milliseconds), and when the bus
// has not answered by then, it points this process's DBUS_SESSION_BUS_ADDRESS at nothing
// ("disabled:"), so those calls fail at once and the window comes up without the bus. The
// question stays open: when the bus answers, the address is put back and everything that waited
// for the bus (the tray icon) goes on; when it fails or has not answered after kGiveUp, what
// waited goes on without it. Notifications sent while the address points at nothing fail at
// once; once it is back they reach the bus again.
//
// Main thread only. The address is set before GTK starts and put back from the main loop; glibc
// replaces an existing variable's text without moving the environment, so threads reading it
// meanwhile see the old text or the new one.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace morvane::framework::gtk {

class SessionBusGate {
 public:
  static constexpr std::chrono::milliseconds kStartupWait{1000};
  static constexpr std::chrono::seconds kGiveUp{25};

  // Asks the bus and returns once it has answered or kStartupWait has passed. Without a session
  // bus address (and no bus in the runtime folder) there is nothing to ask: the gate is open.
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
  enum class State { kAsking, kAnswered, kFailed };
  struct Question;  // outlives the gate until the bus's answer (or the cancellation) comes back
  static void on_connected(GObject* source, GAsyncResult* result, void* question);
  static int on_give_up(void* self);
  void stop_asking();
  void settle(State state);

  State state_ = State::kAsking;
  std::string address_;  // the bus asked
  bool address_hidden_ = false;
  Question* question_ = nullptr;
  unsigned give_up_timer_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace morvane::framework::gtk
