/*
 * Builds the rejection text for a state that was never registered and fetches the registered
 * DbState for the database wrappers, answering the invocation itself when that state is absent.
 * For example, `("DbState", "db_lock")` gives "state `DbState` is not managed for command
 * `db_lock`".
 */
#include "shell/command_wrapper.h"

#include "framework/app_handle.h"
#include "store/db_state.h"

namespace morvane::shell {

std::string state_not_managed_text(std::string_view state_name, std::string_view command) {
  std::string text = "state `";
  text += state_name;
  text += "` is not managed for command `";
  text += command;
  text += "`";
  return text;
}

store::DbState* lookup_db_state(framework::Invocation& invocation) {
  store::DbState* state = invocation.app().state().try_get<store::DbState>();
  // The rejection is the invocation's only answer here; callers see nullptr and must not answer
  // again.
  if (state == nullptr) invocation.reject(state_not_managed_text("DbState", invocation.command()));
  return state;
}

}  // namespace morvane::shell
