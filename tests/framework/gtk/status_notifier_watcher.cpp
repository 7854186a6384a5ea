/*
 * Serves a StatusNotifierWatcher on a given bus through BusService, whose thread hands each call
 * to answer(); registrations are kept under the mutex so that items() can copy them from the
 * test's thread. item_title opens its own connection and reads an item's Title back from the
 * program that registered it.
 */
#include "status_notifier_watcher.h"

namespace morvane::gtk_test {
namespace {

constexpr char kWatcherIntrospection[] = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  </interface>
</node>)XML";

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(const std::string& bus_address)
    : service_(bus_address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", kWatcherIntrospection,
               [this](const std::string& sender, const std::string& method, GVariant* params) {
                 return answer(sender, method, params);
               }) {}

GVariant* StatusNotifierWatcher::answer(const std::string& sender, const std::string& method, GVariant* params) {
  // Only item registrations are kept; every method, this one included, returns a null GVariant
  // here.
  if (method == "RegisterStatusNotifierItem") {
    const gchar* path = nullptr;
    // With &s the pointer borrows params' own string; push_back copies it into a std::string.
    g_variant_get(params, "(&s)", &path);
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back({sender, path});
  }
  return nullptr;
}

std::vector<RegisteredItem> StatusNotifierWatcher::items() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_;
}

std::string item_title(const std::string& bus_address, const RegisteredItem& item) {
  GError* error = nullptr;
  GDBusConnection* bus = connect_to_bus(bus_address, &error);
  std::string title;
  if (bus) {
    // Asks the registering program by its unique name, at the path it registered, through the
    // standard Properties interface, waiting up to 10 seconds.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, item.sender.c_str(), item.path.c_str(), "org.freedesktop.DBus.Properties",
                                    "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Title"),
                                    G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (reply) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) title = g_variant_get_string(value, nullptr);
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    g_object_unref(bus);
  }
  // A failed connection or call leaves error set, and its message replaces any title.
  if (error) {
    title = std::string("error: ") + error->message;
    g_error_free(error);
  }
  return title;
}

}  // namespace morvane::gtk_test
