// Desktop notifications through the session bus's notification service. Sending one needs no
// display, so both hosts have it. There is nothing to ask the user: permission queries answer
// "granted". Notifications the system cannot keep (scheduled, in channels, with actions) are not
// supported here.
#include <chrono>

#include "base/session_bus_address.h"
#include "framework/app.h"
#include "framework/facilities/facilities.h"
#include "framework/facilities/platform_library.h"

namespace morvane::framework {
namespace {

constexpr char kPrefix[] = "plugin:notification|";
// A bus answers within milliseconds; a notification service within a moment, also when the bus
// first starts it. Longer, and they do not answer: the worker is free again by then.
constexpr auto kBusWait = std::chrono::seconds(3);
constexpr auto kServiceWait = std::chrono::seconds(10);

struct NotificationText {
  std::string title;
  std::optional<std::string> body;
};

Result<NotificationText> text_of(const Invocation& inv, const nlohmann::json& object) {
  auto title = required_string(inv, object, "title");
  if (!title.ok()) return title.error();
  auto body = optional_string(inv, object, "body");
  if (!body.ok()) return body.error();
  return NotificationText{*title, *body};
}

class Notifier {
 public:
  Notifier(std::string app_name, std::string icon_name) : app_name_(std::move(app_name)), icon_(std::move(icon_name)) {}

  // Reaches the bus by the user's own address, also when the desktop runs behind a stand-in.
  Result<void> show(const NotificationText& text) const {
    auto library = platform_library();
    if (!library.ok()) return library.error();
    const auto bus = session_bus_address();
    if (!bus) return CommandError{"the notification service cannot be reached"};
    const NotificationMessage message{app_name_, icon_, text.title, text.body.value_or(""), icon_};
    std::string why;
    switch ((*library)->notify(*bus, message, kBusWait, kServiceWait, &why)) {
      case NotificationOutcome::kShown:
        return success();
      case NotificationOutcome::kNoService:
        return CommandError{"the notification service cannot be reached"};
      case NotificationOutcome::kNotShown:
        break;
    }
    return CommandError{"the notification could not be shown: " + why};
  }

 private:
  std::string app_name_;
  std::string icon_;
};

}  // namespace

void register_notification_facility(FacilityTable& table, App& app) {
  // The icon and the desktop entry share the identifier's name (see packaging/).
  auto notifier = std::make_shared<Notifier>(app.context().product_name, app.context().identifier);
  // A call waits for the service's answer (for a bounded time), so it runs on a worker.
  auto show_one = answered_on_worker([notifier](const Invocation& inv) -> Result<Reply> {
    auto options = options_of(inv, args_of(inv));
    if (!options.ok()) return options.error();
    auto text = text_of(inv, *options);
    if (!text.ok()) return text.error();
    auto shown = notifier->show(*text);
    if (!shown.ok()) return shown.error();
    return Reply::value(nullptr);
  });
  table.add(std::string(kPrefix) + "notify", show_one);
  table.add(std::string(kPrefix) + "show", show_one);
  table.add(std::string(kPrefix) + "batch", answered_on_worker([notifier](const Invocation& inv) -> Result<Reply> {
              const nlohmann::json* list = member(args_of(inv), "notifications");
              if (!list || !list->is_array()) return invalid_arg(inv, "notifications", "expected a list");
              std::vector<NotificationText> texts;
              for (const auto& item : *list) {
                auto text = text_of(inv, item);
                if (!text.ok()) return text.error();
                texts.push_back(*text);
              }
              for (const auto& text : texts) {
                auto shown = notifier->show(text);
                if (!shown.ok()) return shown.error();
              }
              return Reply::value(nullptr);
            }));
  auto granted = [](nlohmann::json value) {
    return answered_now([value](const Invocation&) -> Result<Reply> { return Reply::value(value); });
  };
  table.add(std::string(kPrefix) + "is_permission_granted", granted(true));
  table.add(std::string(kPrefix) + "request_permission", granted("granted"));
  table.add(std::string(kPrefix) + "permission_state", granted("granted"));
  table.add(std::string(kPrefix) + "check_permissions", granted("granted"));
}

}  // namespace morvane::framework
