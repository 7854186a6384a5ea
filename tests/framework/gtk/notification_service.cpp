/*
 * Answers the org.freedesktop.Notifications interface for a BusService. The constructor hands
 * BusService the bus address, the well-known name, the object path, the introspection XML and a
 * callback into answer(), which runs on BusService's own thread. answer() unpacks each Notify
 * call, appends it to received_ under the mutex and returns its ordinal as the notification id.
 * received() copies the list out under the same mutex. GetCapabilities and GetServerInformation
 * get fixed replies, and answer() returns nullptr for CloseNotification and any other method.
 */
#include "notification_service.h"

namespace morvane::gtk_test {
namespace {

// Notify's eight in-arguments here match, in order, the format string unpacked in answer(): app,
// replaces id, icon, summary, body, actions, hints, timeout.
constexpr char kNotificationsIntrospection[] = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)XML";

}  // namespace

NotificationService::NotificationService(const std::string& bus_address)
    : service_(
          bus_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsIntrospection,
          [this](const std::string&, const std::string& method, GVariant* params) { return answer(method, params); }) {}

GVariant* NotificationService::answer(const std::string& method, GVariant* params) {
  if (method == "Notify") {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariant *actions, *hints;
    gint32 timeout;
    // "&s" borrows the strings from params without copying, so they stay valid only while params
    // lives; they are copied into std::string just below. "@" hands back owned references to
    // actions and hints, which are released after the hint lookup.
    g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    ReceivedNotification n{app, icon, summary, body, ""};
    const gchar* entry = nullptr;
    // desktop_entry stays empty when the hint is absent or is not a string.
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) n.desktop_entry = entry;
    g_variant_unref(actions);
    g_variant_unref(hints);
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(n);
    // The id is the list's size after the push, so the first notification gets 1 and the second 2;
    // replaces is ignored.
    return g_variant_new("(u)", static_cast<guint32>(received_.size()));
  }
  if (method == "GetCapabilities") {
    // "^as" needs a null-terminated array of C strings.
    const gchar* caps[] = {"body", nullptr};
    return g_variant_new("(^as)", caps);
  }
  if (method == "GetServerInformation") return g_variant_new("(ssss)", "test", "morvane", "1", "1.2");
  return nullptr;
}

// Returns a copy, so the caller can read it while the service thread keeps appending.
std::vector<ReceivedNotification> NotificationService::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

}  // namespace morvane::gtk_test
