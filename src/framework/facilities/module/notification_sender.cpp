// Desktop notifications over the session bus, by the notification service's own protocol
// (org.freedesktop.Notifications), on a connection of this module's own to an address the caller
// names. Every wait is bounded: a bus that takes connections and never answers costs its callers
// a moment, never a thread for good (as the process-wide connection GLib keeps for the session
// bus would, with no timeout on its handshake).
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "framework/facilities/platform_library.h"

namespace morvane::framework {
namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

std::string message_of(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

gint milliseconds(std::chrono::milliseconds wait) { return static_cast<gint>(std::max<int64_t>(1, wait.count())); }

// Authenticates on a connection of its own, waiting at most `wait`; then says Hello (which GLib
// would send with no timeout of the caller's) with the time that is left.
GDBusConnection* connect_to_bus(const std::string& address, std::chrono::milliseconds wait, std::string* why) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  struct Pending {
    GDBusConnection* connection = nullptr;
    GError* error = nullptr;
    bool done = false;
  } pending;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  g_dbus_connection_new_for_address(
      address.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* made = static_cast<Pending*>(data);
        made->connection = g_dbus_connection_new_for_address_finish(result, &made->error);
        made->done = true;
      },
      &pending);
  GSource* timer = g_timeout_source_new(static_cast<guint>(milliseconds(wait)));
  g_source_set_callback(
      timer,
      [](gpointer data) {
        g_cancellable_cancel(G_CANCELLABLE(data));
        return G_SOURCE_REMOVE;
      },
      cancellable, nullptr);
  g_source_attach(timer, context);
  // The cancelled handshake ends at once, so this wait is bounded too.
  while (!pending.done) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (pending.connection == nullptr) {
    *why = message_of(pending.error);
    return nullptr;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  GError* error = nullptr;
  GVariant* hello =
      g_dbus_connection_call_sync(pending.connection, kBusName, kBusPath, kBusName, "Hello", nullptr,
                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, milliseconds(left), nullptr, &error);
  if (hello == nullptr) {
    *why = message_of(error);
    g_dbus_connection_close_sync(pending.connection, nullptr, nullptr);
    g_object_unref(pending.connection);
    return nullptr;
  }
  g_variant_unref(hello);
  return pending.connection;
}

// The one connection, made by one caller at a time; never destroyed, as workers may still send
// while the process ends.
class SharedConnection {
 public:
  static SharedConnection& instance() {
    static auto* shared = new SharedConnection;
    return *shared;
  }

  // A reference to a connection to `address`, or nothing (and `why`).
  GDBusConnection* get(const std::string& address, std::chrono::milliseconds wait, std::string* why) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (connection_ != nullptr && address_ == address && !g_dbus_connection_is_closed(connection_)) {
        return G_DBUS_CONNECTION(g_object_ref(connection_));
      }
      if (!connecting_) break;
      // Another caller is making it: its outcome is this caller's too.
      const unsigned attempt = attempts_;
      made_.wait(lock, [&] { return attempts_ != attempt; });
      if (!last_error_.empty()) {
        *why = last_error_;
        return nullptr;
      }
    }
    connecting_ = true;
    lock.unlock();
    std::string error;
    GDBusConnection* made = connect_to_bus(address, wait, &error);
    lock.lock();
    connecting_ = false;
    ++attempts_;
    last_error_ = made != nullptr ? std::string() : (error.empty() ? "unknown error" : error);
    if (made != nullptr) {
      if (connection_ != nullptr) g_object_unref(connection_);
      connection_ = made;
      address_ = address;
    }
    made_.notify_all();
    if (made == nullptr) {
      *why = last_error_;
      return nullptr;
    }
    return G_DBUS_CONNECTION(g_object_ref(made));
  }

 private:
  std::mutex mutex_;
  std::condition_variable made_;
  GDBusConnection* connection_ = nullptr;
  std::string address_;
  bool connecting_ = false;
  unsigned attempts_ = 0;
  std::string last_error_;
};

}  // namespace

NotificationOutcome send_notification(const std::string& bus_address, const NotificationMessage& message,
                                      std::chrono::milliseconds bus_wait, std::chrono::milliseconds service_wait,
                                      std::string* why) {
  GDBusConnection* bus = SharedConnection::instance().get(bus_address, bus_wait, why);
  if (bus == nullptr) return NotificationOutcome::kNoService;
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(message.desktop_entry.c_str()));
  g_variant_builder_add(&hints, "{sv}", "sender-pid", g_variant_new_int64(::getpid()));
  const gchar* const no_actions[] = {nullptr};
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify",
      g_variant_new("(susss^asa{sv}i)", message.app_name.c_str(), 0u, message.icon.c_str(), message.summary.c_str(),
                    message.body.c_str(), no_actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, milliseconds(service_wait), nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    *why = message_of(error);
    return NotificationOutcome::kNotShown;
  }
  g_variant_unref(reply);
  return NotificationOutcome::kShown;
}

}  // namespace morvane::framework
