// Events between the front end's pages and to them. Delivery into a page is the page bridge's
// work (its listen()); these commands keep the listener ids and pass emitted events on.
#include <atomic>

#include "framework/app.h"
#include "framework/facilities/facilities.h"
#include "json/writer.h"

namespace morvane::framework {
namespace {

constexpr char kPrefix[] = "plugin:event|";

Result<std::string> event_name(const Invocation& invocation) {
  auto name = required_string(invocation, args_of(invocation), "event");
  if (!name.ok()) return name.error();
  bool valid = !name->empty();
  for (char c : *name) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    valid = valid && (alnum || c == '-' || c == '/' || c == ':' || c == '_');
  }
  if (!valid) {
    return invalid_arg(invocation, "event",
                       "an event name holds only letters, digits and the characters `-`, `/`, `:` and `_`");
  }
  return name;
}

// A target names a window or webview by label, or everyone.
bool targets_main(const nlohmann::json& target, const std::string& label) {
  if (target.is_string()) return target.get<std::string>() == label;
  if (!target.is_object()) return false;
  const auto kind = target.value("kind", std::string());
  if (kind == "Any") return true;
  return target.value("label", std::string()) == label;
}

}  // namespace

void register_event_facility(FacilityTable& table, App& app) {
  auto next_id = std::make_shared<std::atomic<uint32_t>>(1);
  table.add(std::string(kPrefix) + "listen", answered_now([next_id](const Invocation& inv) -> Result<Reply> {
              auto name = event_name(inv);
              if (!name.ok()) return name.error();
              return Reply::value(next_id->fetch_add(1));
            }));
  table.add(std::string(kPrefix) + "unlisten", answered_now([](const Invocation& inv) -> Result<Reply> {
              auto name = event_name(inv);
              if (!name.ok()) return name.error();
              return Reply::value(nullptr);
            }));
  table.add(std::string(kPrefix) + "emit", answered_now([&app](const Invocation& inv) -> Result<Reply> {
              auto name = event_name(inv);
              if (!name.ok()) return name.error();
              const nlohmann::json* payload = member(args_of(inv), "payload");
              app.emit(*name, payload ? json::value_text(*payload) : "null");
              return Reply::value(nullptr);
            }));
  table.add(std::string(kPrefix) + "emit_to", answered_now([&app](const Invocation& inv) -> Result<Reply> {
              auto name = event_name(inv);
              if (!name.ok()) return name.error();
              const nlohmann::json* target = member(args_of(inv), "target");
              if (!target) return invalid_arg(inv, "target", "a target is required");
              // The one window (and its webview) is "main"; any other target reaches nobody.
              if (targets_main(*target, app.context().window.label)) {
                const nlohmann::json* payload = member(args_of(inv), "payload");
                app.emit(*name, payload ? json::value_text(*payload) : "null");
              }
              return Reply::value(nullptr);
            }));
}

}  // namespace morvane::framework
