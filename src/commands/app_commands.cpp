#include "commands/app_commands.h"

#include "app_update/update_commands.h"
#include "commands/command.h"
#include "framework/app_handle.h"
#include "store/db_state.h"

namespace morvane::commands {

void wrap_app_quit(framework::Invocation& invocation) {
  invocation.app().exit(0);
  invocation.resolve("null");
}

void wrap_update_install(framework::Invocation& invocation) {
  store::DbState* db = lookup_state<store::DbState>(invocation);
  if (db == nullptr) return;
  app_update::UpdateState* update = lookup_state<app_update::UpdateState>(invocation);
  if (update == nullptr) return;
  Result<void> installed = app_update::update_install(invocation.app(), *db, *update);
  if (!installed.ok()) {
    invocation.reject(installed.error().text);
    return;
  }
  // The new program has taken this one's place (or, in a test build, the recording installer
  // stood in for that): like a process that restarted, the call gets no answer.
  invocation.release_unanswered();
}

}  // namespace morvane::commands
