// app_commands.h: the wrappers written by hand, for the commands that are not a body behind a
// template line: they act on the application itself.
#pragma once

#include "framework/invocation.h"

namespace morvane::commands {

// Asks the framework to end its event loop with exit code 0, then replies null. The front end must
// not count on this reply: the process may end before it is delivered.
void wrap_app_quit(framework::Invocation& invocation);

// Installs the downloaded update (app_update::update_install) with DbState and UpdateState. A
// success restarts the program, so it gets no reply; a failure rejects with the body's error.
void wrap_update_install(framework::Invocation& invocation);

}  // namespace morvane::commands
