#include "status_notifier_watcher.h"

namespace morvane::gtk_test {
namespace {

constexpr char kIntrospection[] = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  </interface>
</node>)XML";

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(const std::string& bus_address)
    : service_(bus_address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", kIntrospection,
               [this](const std::string& sender, const std::string& method, GVariant* params) {
                 return answer(sender, method, params);
               }) {}

GVariant* StatusNotifierWatcher::answer(const std::string& sender, const std::string& method, GVariant* params) {
  if (method == "RegisterStatusNotifierItem") {
    const gchar* path = nullptr;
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

}  // namespace morvane::gtk_test
