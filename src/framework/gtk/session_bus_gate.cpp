#include "framework/gtk/session_bus_gate.h"

#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/session_bus_address.h"

namespace morvane::framework::gtk {
namespace {

// What GLib and libdbus take for "no bus here": they fail at once.
constexpr char kNoBus[] = "disabled:";
constexpr guint kRetryMs = 50;

using Probe = SessionBusProbe;

// The arguments this program was started with, each ended by a NUL there.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

SessionBusGate::SessionBusGate() {
  if (session_bus_stood_in()) {
    // Started anew behind the stand-in: the bus is asked again, from the main loop.
    const char* stand_in = std::getenv(kBusVariable);
    if (auto adopted = SessionBusStandIn::adopt(stand_in != nullptr ? stand_in : ""))
      stand_in_.emplace(std::move(*adopted));
    auto address = session_bus_address();
    if (!address) {
      state_ = State::kGivenUp;
      return;
    }
    probe_.emplace(*address);
    keep_asking();
    return;
  }
  auto address = session_bus_address();
  if (!address || *address == kNoBus) {
    state_ = State::kOpen;
    return;
  }
  probe_.emplace(*address);
  if (probe_->wait(kStartupWait) != Probe::State::kAsking) {
    probe_.reset();
    state_ = State::kOpen;
    return;
  }
  start_behind_stand_in();
  // Still here: the window may wait for the bus, and what waits for its answer still gets it.
  keep_asking();
}

SessionBusGate::~SessionBusGate() { close(); }

void SessionBusGate::start_behind_stand_in() {
  std::optional<SessionBusStandIn> stand_in;
  std::string stand_in_address = kNoBus;
  if (!probe_->socket_path().empty()) {
    if (auto made = SessionBusStandIn::create(); made.ok()) {
      stand_in_address = made->address();
      stand_in.emplace(std::move(made).value());
    }
  }
  std::vector<std::string> arguments = own_arguments();
  std::vector<std::string> environment = environment_behind_stand_in(stand_in_address);
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // By its own file's name, which the process is known by (its name in ps).
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (arguments.empty() || ec) {
    errno = ENOENT;  // no /proc to read them from
  } else {
    ::execve(program.c_str(), argv.data(), envp.data());
  }
  std::cerr << "morvane: the session bus does not answer, and the program cannot start again without it ("
            << std::strerror(errno) << "); the window waits for the bus" << std::endl;
}

void SessionBusGate::keep_asking() {
  give_up_timer_ = g_timeout_add_seconds(
      static_cast<guint>(kGiveUp.count()),
      [](gpointer self) -> gboolean {
        auto* gate = static_cast<SessionBusGate*>(self);
        gate->give_up_timer_ = 0;
        gate->probe_.reset();
        gate->settle(State::kGivenUp);
        return G_SOURCE_REMOVE;
      },
      this);
  check();
}

void SessionBusGate::watch() {
  if (probe_->fd() < 0) {
    // The bus takes no connection now: try again in a moment.
    watch_ = g_timeout_add(
        kRetryMs,
        [](gpointer self) -> gboolean {
          auto* gate = static_cast<SessionBusGate*>(self);
          gate->watch_ = 0;
          gate->check();
          return G_SOURCE_REMOVE;
        },
        this);
    return;
  }
  const short events = probe_->events();
  const auto condition =
      static_cast<GIOCondition>(((events & POLLIN) ? G_IO_IN : 0) | ((events & POLLOUT) ? G_IO_OUT : 0));
  watch_ = g_unix_fd_add(
      probe_->fd(), condition,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        auto* gate = static_cast<SessionBusGate*>(self);
        gate->watch_ = 0;
        gate->check();
        return G_SOURCE_REMOVE;
      },
      this);
}

void SessionBusGate::check() {
  if (probe_->advance() == Probe::State::kAsking) {
    watch();
    return;
  }
  const std::string socket = probe_->socket_path();
  probe_.reset();
  // However it answered, it no longer holds anyone who connects: the stand-in may lead there.
  if (stand_in_ && !socket.empty()) {
    if (auto opened = stand_in_->open(socket); !opened.ok()) {
      std::cerr << "morvane: the session bus answers, but cannot be reached through " << stand_in_->address() << ": "
                << opened.error().text << std::endl;
    }
  }
  settle(State::kOpen);
}

void SessionBusGate::stop_sources() {
  for (unsigned* source : {&watch_, &give_up_timer_}) {
    if (*source != 0) g_source_remove(*source);
    *source = 0;
  }
}

void SessionBusGate::settle(State state) {
  if (settled()) return;
  state_ = state;
  stop_sources();
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& then : waiting) then();
}

void SessionBusGate::when_settled(std::function<void()> then) {
  if (settled()) {
    then();
    return;
  }
  waiting_.push_back(std::move(then));
}

void SessionBusGate::close() {
  stop_sources();
  probe_.reset();
  waiting_.clear();
}

}  // namespace morvane::framework::gtk
