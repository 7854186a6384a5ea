// The autostart commands: enable, disable and ask about the program's autostart entry.
#include "framework/app.h"
#include "framework/facilities/autostart.h"
#include "framework/facilities/facilities.h"

namespace morvane::framework {
namespace {

// Each command is registered as this prefix plus its name, such as plugin:autostart|enable.
constexpr char kPrefix[] = "plugin:autostart|";

// The program that is running now starts again at login.
Result<std::filesystem::path> running_program() {
  std::error_code ec;
  // On Linux this link names the executable of the current process, so the entry records the path
  // of the running binary.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CommandError{"the running program cannot be found: " + ec.message()};
  return self;
}

}  // namespace

void register_autostart_facility(FacilityTable& table, App& app) {
  const AppContext& context = app.context();
  // The lambdas keep a reference to the application's context and read the identifier, product
  // name and description each time a command runs. Enable writes the entry with those values and
  // the resolved program path, then replies null.
  table.add(std::string(kPrefix) + "enable", answered_now([&context](const Invocation&) -> Result<Reply> {
              auto program = running_program();
              if (!program.ok()) return program.error();
              auto enabled = enable_autostart(
                  AutostartEntry{context.identifier, context.product_name, context.package.description, *program});
              if (!enabled.ok()) return enabled.error();
              return Reply::value(nullptr);
            }));
  table.add(std::string(kPrefix) + "disable", answered_now([&context](const Invocation&) -> Result<Reply> {
              auto disabled = disable_autostart(context.identifier);
              if (!disabled.ok()) return disabled.error();
              return Reply::value(nullptr);
            }));
  table.add(std::string(kPrefix) + "is_enabled", answered_now([&context](const Invocation&) -> Result<Reply> {
              auto enabled = autostart_enabled(context.identifier);
              if (!enabled.ok()) return enabled.error();
              // Replies true only when the entry exists as a regular file; a failed lookup also
              // gives false.
              return Reply::value(*enabled);
            }));
}

}  // namespace morvane::framework
