/*
 * Looks up the invocation's command by name and runs its wrapper under run_guarded, so exceptions
 * become error replies; unknown names release the invocation unanswered for the host.
 */
#include "commands/dispatcher.h"

#include "commands/command_table.h"
#include "commands/guarded.h"

namespace morvane::commands {

bool invoke_handler(framework::Invocation invocation) noexcept {
  const CommandEntry* entry = find_command(invocation.command());
  if (entry == nullptr) {
    invocation.release_unanswered();
    return false;
  }
  run_guarded(invocation, entry->wrapper);
  return true;
}

bool invoke_handler_shim(framework::Invocation invocation) noexcept { return invoke_handler(std::move(invocation)); }

}  // namespace morvane::commands
