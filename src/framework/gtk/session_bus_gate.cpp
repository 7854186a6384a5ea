#include "framework/gtk/session_bus_gate.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace morvane::framework::gtk {
namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
constexpr char kNoBus[] = "disabled:";

// The address GTK would use. Without the variable GLib tries the runtime folder's "bus" socket
// next (and then an X11 auto-launch, which asks no running bus and is left alone here).
std::string session_bus_address() {
  const char* set = std::getenv(kAddressVariable);
  if (set != nullptr) return set;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  const std::string socket = (std::filesystem::path(runtime) / "bus").string();
  struct stat info {};
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  g_autofree gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  return std::string("unix:path=") + escaped;
}

}  // namespace

struct SessionBusGate::Question {
  SessionBusGate* gate;  // null once the gate stopped asking
  GCancellable* cancellable = g_cancellable_new();
  ~Question() { g_object_unref(cancellable); }
};

SessionBusGate::SessionBusGate() : address_(session_bus_address()) {
  if (address_.empty() || address_ == kNoBus) {
    state_ = State::kFailed;
    return;
  }
  // A bus connection's handshake and its first call ("Hello") are what a bus that does not
  // answer holds up; the connection is made on GLib's own thread and answers on this one.
  question_ = new Question{this};
  g_dbus_connection_new_for_address(address_.c_str(),
                                    static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, question_->cancellable, on_connected, question_);
  bool waited = false;
  guint wait = g_timeout_add(
      static_cast<guint>(kStartupWait.count()),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &waited);
  while (!settled() && !waited) g_main_context_iteration(nullptr, TRUE);
  if (!waited) g_source_remove(wait);
  if (settled()) return;

  address_hidden_ = true;
  ::setenv(kAddressVariable, kNoBus, 1);
  give_up_timer_ = g_timeout_add_seconds(static_cast<guint>(kGiveUp.count()), on_give_up, this);
}

SessionBusGate::~SessionBusGate() { close(); }

void SessionBusGate::on_connected(GObject*, GAsyncResult* result, void* data) {
  auto* question = static_cast<Question*>(data);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
  if (bus != nullptr) {
    g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
    g_object_unref(bus);
  }
  if (error != nullptr) g_error_free(error);
  if (SessionBusGate* gate = question->gate) {
    gate->question_ = nullptr;
    gate->settle(bus != nullptr ? State::kAnswered : State::kFailed);
  }
  delete question;
}

int SessionBusGate::on_give_up(void* self) {
  auto* gate = static_cast<SessionBusGate*>(self);
  gate->give_up_timer_ = 0;
  gate->stop_asking();
  gate->settle(State::kFailed);
  return G_SOURCE_REMOVE;
}

void SessionBusGate::stop_asking() {
  if (question_ == nullptr) return;
  question_->gate = nullptr;
  g_cancellable_cancel(question_->cancellable);
  question_ = nullptr;  // freed when the cancelled question comes back
}

void SessionBusGate::settle(State state) {
  if (settled()) return;
  state_ = state;
  if (give_up_timer_ != 0) {
    g_source_remove(give_up_timer_);
    give_up_timer_ = 0;
  }
  // A bus that answered is everyone's again; one that failed stays hidden, so nothing waits on it.
  if (state == State::kAnswered && address_hidden_) {
    ::setenv(kAddressVariable, address_.c_str(), 1);
    address_hidden_ = false;
  }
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
  stop_asking();
  if (give_up_timer_ != 0) {
    g_source_remove(give_up_timer_);
    give_up_timer_ = 0;
  }
  waiting_.clear();
}

}  // namespace morvane::framework::gtk
