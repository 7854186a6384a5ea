#include "commands/app_commands.h"

#include "framework/app_handle.h"

namespace morvane::commands {

void wrap_app_quit(framework::Invocation& invocation) {
  invocation.app().exit(0);
  invocation.resolve("null");
}

}  // namespace morvane::commands
