// bus_service.h: one D-Bus service for a test, on a bus the test brought: it owns a name, serves
// one object described by its introspection XML, and answers each method call through a handler,
// on a thread of its own. Header only: the UI tests' notification recorder builds it on its own.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace morvane::gtk_test {

// A connection of the test's own to the bus at `address`, as a client of the bus; null on failure.
inline GDBusConnection* connect_to_bus(const std::string& address, GError** error) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error);
}

class BusService {
 public:
  // Gets the caller's unique name, the method and its parameters; returns the reply's value
  // (a tuple, or nullptr for none). Runs on the service's thread.
  using Answer = std::function<GVariant*(const std::string& sender, const std::string& method, GVariant* params)>;

  BusService(const std::string& bus_address, std::string name, std::string object_path, std::string introspection,
             Answer answer);
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // True once the service owns its name on the bus.
  bool ready() const;

 private:
  struct Loop;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

struct BusService::Loop {
  std::string address, name, object_path, introspection;
  Answer answer;
  GMainContext* context = g_main_context_new();
  GMainLoop* main_loop = g_main_loop_new(context, FALSE);
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  std::atomic<bool> owned{false};

  ~Loop() {
    g_main_loop_unref(main_loop);
    g_main_context_unref(context);
  }

  static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    g_dbus_method_invocation_return_value(invocation, loop->answer(sender ? sender : "", method, params));
  }

  void run() {
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* bus = connect_to_bus(address, &error);
    guint owner = 0, object = 0;
    GDBusNodeInfo* info = nullptr;
    if (bus) {
      info = g_dbus_node_info_new_for_xml(introspection.c_str(), nullptr);
      static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
      object = g_dbus_connection_register_object(bus, object_path.c_str(), info->interfaces[0], &vtable, this, nullptr,
                                                 nullptr);
      owner = g_bus_own_name_on_connection(
          bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, gpointer data) { static_cast<Loop*>(data)->owned = true; }, nullptr, this,
          nullptr);
    }
    if (error) g_error_free(error);
    {
      std::lock_guard<std::mutex> lock(mutex);
      started = true;
    }
    changed.notify_all();
    if (bus) g_main_loop_run(main_loop);
    if (owner) g_bus_unown_name(owner);
    if (object) g_dbus_connection_unregister_object(bus, object);
    if (info) g_dbus_node_info_unref(info);
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
  }
};

inline BusService::BusService(const std::string& bus_address, std::string name, std::string object_path,
                              std::string introspection, Answer answer)
    : loop_(std::make_unique<Loop>()) {
  loop_->address = bus_address;
  loop_->name = std::move(name);
  loop_->object_path = std::move(object_path);
  loop_->introspection = std::move(introspection);
  loop_->answer = std::move(answer);
  thread_ = std::thread([this] { loop_->run(); });
  std::unique_lock<std::mutex> lock(loop_->mutex);
  loop_->changed.wait(lock, [this] { return loop_->started; });
}

inline BusService::~BusService() {
  g_main_context_invoke(
      loop_->context,
      [](gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop_->main_loop);
  thread_.join();
}

inline bool BusService::ready() const { return loop_->owned; }

}  // namespace morvane::gtk_test
