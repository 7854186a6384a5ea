// session_bus_probe.h: asks a D-Bus message bus whether it answers, without a thread and without
// ever blocking: a non-blocking connect, the authentication (EXTERNAL, as this process's user)
// and the bus's Hello, each step as far as the socket allows. The caller waits with poll(2) and a
// time of its own (wait()), or watches the descriptor from a main loop and calls advance().
//
// A bus counts as answering once it has answered Hello: a bus that takes the connection and then
// stays silent, before or after the authentication, holds every client that connects to it.
// One probe belongs to one thread at a time.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace morvane::framework {

class SessionBusProbe {
 public:
  enum class State {
    kAsking,       // the bus has not answered yet
    kAnswered,     // it took the authentication and answered Hello
    kRefused,      // it answered, but refused (authentication, Hello) or hung up after speaking
    kUnreachable,  // no entry of the address could be connected to, or the bus hung up unheard
    kCannotAsk,    // the address needs a transport this probe does not speak (TCP, a launcher)
  };

  // Starts asking at `address`, a D-Bus address; of several entries (";") the first that takes
  // the connection is asked, as GLib and libdbus choose.
  explicit SessionBusProbe(const std::string& address);
  ~SessionBusProbe();
  SessionBusProbe(SessionBusProbe&& other) noexcept;
  SessionBusProbe& operator=(SessionBusProbe&& other) noexcept;
  SessionBusProbe(const SessionBusProbe&) = delete;
  SessionBusProbe& operator=(const SessionBusProbe&) = delete;

  State state() const { return state_; }
  // What to wait for while asking: the descriptor and its poll(2) events, or -1 while the bus
  // keeps its door shut (a full queue of connections), when only trying again helps.
  int fd() const { return fd_; }
  short events() const;
  // Goes on as far as the socket allows now.
  State advance();
  // Goes on, waiting in poll(2), until the bus has answered or `timeout` has passed.
  State wait(std::chrono::milliseconds timeout);
  // The socket file of the entry that took the connection; empty for an abstract socket.
  const std::string& socket_path() const { return socket_path_; }

 private:
  enum class Step { kConnect, kAuthenticate, kHello };
  struct Entry {
    bool spoken = false;    // a unix socket, which this probe can ask
    bool abstract = false;  // in the abstract namespace rather than a file
    std::string name;
  };
  void connect_entry();
  void settle(State state);
  void hang_up();
  bool flush();
  bool take_input();
  bool use_input();

  std::vector<Entry> entries_;  // in the address's order
  size_t next_entry_ = 0;
  Step step_ = Step::kConnect;
  State state_ = State::kAsking;
  int fd_ = -1;
  std::string socket_path_;
  std::string outbox_;
  std::string inbox_;
  bool heard_ = false;  // whether the bus has sent a byte
};

// The Hello call a client sends first on a message bus (little-endian, serial 1).
std::string hello_message();

}  // namespace morvane::framework
