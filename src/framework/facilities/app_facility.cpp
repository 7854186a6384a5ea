// The application-information commands: what the front end may ask about the program itself.
#include "framework/app.h"
#include "framework/facilities/facilities.h"

namespace morvane::framework {

namespace {

constexpr char kPrefix[] = "plugin:app|";

void add(FacilityTable& table, const char* command, SyncCommand body) {
  table.add(std::string(kPrefix) + command, answered_now(std::move(body)));
}

}  // namespace

void register_app_facility(FacilityTable& table, App& app) {
  const AppContext& context = app.context();
  add(table, "name", [&context](const Invocation&) -> Result<Reply> { return Reply::value(context.product_name); });
  add(table, "version",
      [&context](const Invocation&) -> Result<Reply> { return Reply::value(context.package.version); });
  add(table, "identifier", [&context](const Invocation&) -> Result<Reply> { return Reply::value(context.identifier); });
  // The framework is this program's own layer and carries the program's version.
  add(table, "framework_version",
      [&context](const Invocation&) -> Result<Reply> { return Reply::value(context.package.version); });
  // Installed from the build (cmake --install), not from a package of a package manager.
  add(table, "bundle_type", [](const Invocation&) -> Result<Reply> { return Reply::value(nullptr); });
}

}  // namespace morvane::framework
